// Three lists of entries answer a question. Entries of the same Soundex
// code, and those of a Daitch-Mokotoff code, are runs of lists ordered by
// code. Names within the edit limit are found by pieces of the text: each
// keyed text of m bytes is cut into 2 pieces (m < 6) or 3 (m >= 6) of
// nearly equal length, and is listed under each piece (by a hash of m,
// which piece and its bytes). An edit touches one piece at most, and a
// name of 8 or more characters (the only ones that allow 2 edits) reaches
// texts of 6 or more, cut into 3: so a text within the limit has a piece
// left whole, and the asking text holds it near the piece's place. The
// asking text's own stretches at those places (alikes says which) are
// looked up, and each text so found is compared with it exactly. The few
// texts of no or one byte have no pieces and are always compared.
//
// An entry renamed after it was keyed keeps its items in the lists, now
// stale: they are passed over, and it is compared on its new keys by
// itself. Nothing of the answer rests on a hash: a piece found is checked
// byte for byte.
//
// The build is cut into small steps (one entry keyed, or a few entries
// placed in the lists, or the lists' tables summed), so that it can run in
// the pauses between keys; building at once is taking every step in a row.
// The lists are counted as the entries are keyed and each entry is then
// placed straight into its runs, its codes worked out again from its
// keyed text, so the build needs no room beyond the lists and their
// tables.
#include "matching/sound_alike_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "layout/formats.h"
#include "matching/daitch_mokotoff.h"
#include "matching/edit_distance.h"
#include "matching/letter_folding.h"
#include "matching/soundex.h"

namespace kinlex {
namespace {

// A list's item names its entry in 16 bits: a name file's numbers.
constexpr int32_t kLastIndexedEntry = kMaxNameNumber;
static_assert(kLastIndexedEntry <= std::numeric_limits<uint16_t>::max(), "a list's item holds an entry in 16 bits");

// A Soundex code (a letter and three digits 0-6) as a number 1..8918.
constexpr uint32_t kSoundexNumbers = 1 + 26 * 343;
// Daitch-Mokotoff codes (six digits) have their own run for each value of
// all but their low 8 bits.
constexpr int kDmLowBits = 8;
constexpr uint32_t kDmRuns = 999999u / (1u << kDmLowBits) + 1;
// Pieces: a run for each value of the top kPieceBits of the piece's hash.
constexpr int kPieceBits = 15;
constexpr uint32_t kPieceRuns = uint32_t{1} << kPieceBits;

constexpr int32_t kEntriesPlacedPerStep = 16;
// The texts of so many entries are given room before their lengths are known.
constexpr size_t kTextsSampled = 1024;

uint64_t stepsTaken = 0;

uint16_t soundexNumber(std::string_view text) {
  const std::string code = americanSoundex(text);
  if (code.empty()) return 0;
  return static_cast<uint16_t>(1 + (code[0] - 'A') * 343 + (code[1] - '0') * 49 + (code[2] - '0') * 7 +
                               (code[3] - '0'));
}

std::vector<uint32_t> dmNumbers(std::string_view text) {
  std::vector<uint32_t> numbers;
  for (const std::string& code : daitchMokotoffCodes(text)) {
    uint32_t number = 0;
    for (char digit : code) number = number * 10 + static_cast<uint32_t>(digit - '0');
    numbers.push_back(number);
  }
  return numbers;
}

// How a text of `length` bytes is cut: the first pieces one byte shorter
// than the last `length % count` ones.
int pieceCount(size_t length) { return length < 2 ? 0 : length < 6 ? 2 : 3; }
size_t pieceLength(size_t length, int count, int piece) {
  const size_t base = length / static_cast<size_t>(count);
  const size_t longer = length % static_cast<size_t>(count);
  return base + (static_cast<size_t>(piece) >= static_cast<size_t>(count) - longer ? 1 : 0);
}
size_t pieceStart(size_t length, int count, int piece) {
  const size_t base = length / static_cast<size_t>(count);
  const size_t shorter = static_cast<size_t>(count) - length % static_cast<size_t>(count);
  const size_t p = static_cast<size_t>(piece);
  return p * base + (p > shorter ? p - shorter : 0);
}

// The run of a piece: FNV-1a over the text's length, the piece's number
// and its bytes, then a finishing mix.
uint32_t pieceRun(size_t length, int piece, std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(length >> shift));
  mix(static_cast<uint8_t>(piece));
  for (char c : bytes) mix(static_cast<uint8_t>(c));
  // FNV's top bits hold little of the last bytes: mixed once more.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<uint32_t>(hash >> (64 - kPieceBits));
}

template <typename Found>
void forEachPieceRun(std::string_view text, Found found) {
  const int count = pieceCount(text.size());
  for (int piece = 0; piece < count; ++piece)
    found(pieceRun(text.size(), piece,
                   text.substr(pieceStart(text.size(), count, piece), pieceLength(text.size(), count, piece))));
}

// At most `most` (0-2) bits of the set are on.
bool fewBits(uint64_t set, int most) {
  for (int k = 0; k < most; ++k) set &= set - 1;
  return set == 0;
}

uint64_t letterSet(std::string_view text) {
  uint64_t set = 0;
  for (char c : text) set |= uint64_t{1} << (static_cast<uint8_t>(c) & 63);
  return set;
}

}  // namespace

int alikeEditLimit(std::string_view foldedText) { return foldedText.size() >= 8 ? 2 : 1; }

// The codes come from the folded text: folding changes no base letter, and
// the codes read only those.
SoundAlikeIndex::Keys SoundAlikeIndex::keysOf(std::string_view text) {
  Keys keys;
  keys.folded = caseFolded(text);
  keys.soundex = soundexNumber(keys.folded);
  keys.dmCodes = dmNumbers(keys.folded);
  return keys;
}

SoundAlikeIndex::SoundAlikeIndex(const std::vector<std::string>& texts)
    : SoundAlikeIndex(texts.empty() ? 0 : static_cast<int32_t>(texts.size()) - 1,
                      [&texts](int32_t entry) { return texts[static_cast<size_t>(entry)]; }) {
  finishBuild();  // the texts are not kept: nothing refers to them after this
}

SoundAlikeIndex::SoundAlikeIndex(int32_t entryCount, TextOf textOf)
    : entryCount_(std::max(entryCount, 0)),
      lastIndexed_(std::min(entryCount_, kLastIndexedEntry)),
      stage_(Stage::kKeys),
      textOf_(std::move(textOf)) {
  const size_t entries = static_cast<size_t>(lastIndexed_) + 1;
  textEnds_.reserve(entries);
  textEnds_.push_back(0);
  keyedTexts_.reserve(std::min<size_t>(entries, kTextsSampled) * 16);
  // Each run is counted two places on (see sumLists).
  soundexRuns_.assign(kSoundexNumbers + 2, 0);
  dmRuns_.assign(kDmRuns + 2, 0);
  pieceRuns_.assign(kPieceRuns + 2, 0);
  staleBits_.assign(entries / 64 + 1, 0);
}

uint64_t SoundAlikeIndex::stepsTakenByAll() { return stepsTaken; }

bool SoundAlikeIndex::buildSteps(size_t steps) {
  for (size_t k = 0; k < steps && !complete(); ++k) step();
  return !complete();
}

bool SoundAlikeIndex::buildFor(std::chrono::steady_clock::duration slice) {
  const auto end = std::chrono::steady_clock::now() + slice;
  while (!complete()) {
    step();
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return !complete();
}

void SoundAlikeIndex::finishBuild() {
  while (!complete()) step();
}

void SoundAlikeIndex::step() {
  ++stepsTaken;
  switch (stage_) {
    case Stage::kKeys: keyNextEntry(); break;
    case Stage::kSumLists: sumLists(); break;
    case Stage::kPlaceCodes: placeCodes(); break;
    case Stage::kPlacePieces: placePieces(); break;
    case Stage::kComplete: break;
  }
}

std::string_view SoundAlikeIndex::keyedText(int32_t entry) const {
  const uint32_t begin = textEnds_[static_cast<size_t>(entry) - 1];
  return std::string_view(keyedTexts_).substr(begin, textEnds_[static_cast<size_t>(entry)] - begin);
}

bool SoundAlikeIndex::stale(int32_t entry) const {
  return (staleBits_[static_cast<size_t>(entry) >> 6] >> (entry & 63) & 1) != 0;
}

// The room for the texts is made from the length of those keyed so far,
// a little more than all will take if the rest are as long: growing a
// string by doubling would keep up to twice the room, and a copy of it.
void SoundAlikeIndex::growKeyedTexts(int32_t entry, size_t more) {
  const size_t keyed = static_cast<size_t>(entry - 1);
  const size_t all = static_cast<size_t>(lastIndexed_);
  const size_t expected = keyed == 0 ? 0 : keyedTexts_.size() * all / keyed;
  keyedTexts_.reserve(std::max(keyedTexts_.size() + more, expected + expected / 16) + 64);
}

void SoundAlikeIndex::keyNextEntry() {
  if (nextEntry_ <= lastIndexed_) {
    const int32_t entry = nextEntry_++;
    const auto given = givenTexts_.find(entry);
    const std::string folded = caseFolded(given != givenTexts_.end() ? given->second : textOf_(entry));
    if (keyedTexts_.size() + folded.size() > keyedTexts_.capacity()) growKeyedTexts(entry, folded.size());
    keyedTexts_ += folded;
    textEnds_.push_back(static_cast<uint32_t>(keyedTexts_.size()));
    if (const uint16_t soundex = soundexNumber(folded); soundex != 0) ++soundexRuns_[soundex + 2u];
    for (uint32_t code : dmNumbers(folded)) ++dmRuns_[(code >> kDmLowBits) + 2];
    uint32_t* runs = pieceRuns_.data();
    forEachPieceRun(folded, [runs](uint32_t run) { ++runs[run + 2]; });
    if (pieceCount(folded.size()) == 0) shortEntries_.push_back(static_cast<uint16_t>(entry));
  }
  if (nextEntry_ > lastIndexed_) {
    textOf_ = nullptr;
    givenTexts_.clear();
    stage_ = Stage::kSumLists;
  }
}

// Each table has two places more than its runs: the entries of run r are
// counted at r + 2, so that after the sum the place of run r + 1 is where
// run r begins, the place it is filled from; when all are placed, it is
// where run r ends, the start of run r + 1.
void SoundAlikeIndex::sumLists() {
  for (std::vector<uint32_t>* runs : {&soundexRuns_, &dmRuns_, &pieceRuns_})
    for (size_t k = 2; k < runs->size(); ++k) (*runs)[k] += (*runs)[k - 1];
  soundexEntries_.resize(soundexRuns_.back());
  dmItems_.resize(dmRuns_.back());
  nextEntry_ = 1;
  stage_ = Stage::kPlaceCodes;
}

void SoundAlikeIndex::placeCodes() {
  const int32_t end = std::min(lastIndexed_ + 1, nextEntry_ + kEntriesPlacedPerStep);
  for (int32_t entry = nextEntry_; entry < end; ++entry) {
    // The codes worked out again from the text they were counted by.
    const auto item = static_cast<uint16_t>(entry);
    const std::string_view text = keyedText(entry);
    if (const uint16_t soundex = soundexNumber(text); soundex != 0)
      soundexEntries_[soundexRuns_[soundex + 1u]++] = item;
    for (uint32_t code : dmNumbers(text))
      dmItems_[dmRuns_[(code >> kDmLowBits) + 1]++] = (code & ((1u << kDmLowBits) - 1)) << 16 | item;
  }
  nextEntry_ = end;
  if (nextEntry_ <= lastIndexed_) return;
  soundexRuns_.pop_back();  // now runs[r] is where run r begins, and the last where all end
  dmRuns_.pop_back();
  pieceEntries_.resize(pieceRuns_.back());
  nextEntry_ = 1;
  stage_ = Stage::kPlacePieces;
}

void SoundAlikeIndex::placePieces() {
  const int32_t end = std::min(lastIndexed_ + 1, nextEntry_ + kEntriesPlacedPerStep);
  uint32_t* runs = pieceRuns_.data();
  uint16_t* entries = pieceEntries_.data();
  for (int32_t entry = nextEntry_; entry < end; ++entry) {
    const auto item = static_cast<uint16_t>(entry);
    forEachPieceRun(keyedText(entry), [runs, entries, item](uint32_t run) { entries[runs[run + 1]++] = item; });
  }
  nextEntry_ = end;
  if (nextEntry_ <= lastIndexed_) return;
  pieceRuns_.pop_back();
  stage_ = Stage::kComplete;
}

void SoundAlikeIndex::changeText(int32_t entry, std::string_view text) {
  if (entry < 1 || entry > lastIndexed_) return;
  const bool keyed = stage_ != Stage::kKeys || entry < nextEntry_;
  if (!keyed) {
    // Not keyed yet: it will be keyed from this text, its items current.
    givenTexts_[entry] = std::string(text);
    return;
  }
  // Keyed: its items stay as they were counted (so that each run fills
  // exactly the room counted for it) and are passed over from now on.
  changed_[entry] = keysOf(text);
  staleBits_[static_cast<size_t>(entry) >> 6] |= uint64_t{1} << (entry & 63);
}

size_t SoundAlikeIndex::bytesHeld() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return keyedTexts_.capacity() + bytes(textEnds_) + bytes(soundexRuns_) + bytes(soundexEntries_) + bytes(dmRuns_) +
         bytes(dmItems_) + bytes(pieceRuns_) + bytes(pieceEntries_) + bytes(shortEntries_) + bytes(staleBits_);
}

bool SoundAlikeIndex::alike(const Keys& asking, const Keys& other) const {
  if (asking.soundex != 0 && asking.soundex == other.soundex) return true;
  for (uint32_t code : asking.dmCodes)
    if (std::find(other.dmCodes.begin(), other.dmCodes.end(), code) != other.dmCodes.end()) return true;
  const int limit = alikeEditLimit(asking.folded);
  return boundedEditDistance(asking.folded, other.folded, limit) <= limit;
}

std::vector<int32_t> SoundAlikeIndex::alikes(int32_t entry) const {
  if (entry < 1 || entry > lastIndexed_ || !complete()) return {};
  const auto renamed = changed_.find(entry);
  const Keys asking = renamed != changed_.end() ? renamed->second : keysOf(keyedText(entry));
  std::vector<int32_t> found;
  auto take = [&](int32_t other) {
    if (other != entry && !stale(other)) found.push_back(other);
  };

  if (asking.soundex != 0)
    for (uint32_t k = soundexRuns_[asking.soundex]; k < soundexRuns_[asking.soundex + 1u]; ++k)
      take(soundexEntries_[k]);
  for (uint32_t code : asking.dmCodes) {
    const uint32_t run = code >> kDmLowBits;
    const uint32_t low = code & ((1u << kDmLowBits) - 1);
    for (uint32_t k = dmRuns_[run]; k < dmRuns_[run + 1]; ++k)
      if (dmItems_[k] >> 16 == low) take(static_cast<int32_t>(dmItems_[k] & 0xFFFF));
  }

  const std::string_view text = asking.folded;
  const EditDistancePattern pattern(text);
  const int limit = alikeEditLimit(text);
  const uint64_t letters = letterSet(text);
  auto compare = [&](int32_t other) {
    if (other == entry || stale(other)) return;
    const std::string_view otherText = keyedText(other);
    const uint64_t otherLetters = letterSet(otherText);
    if (!fewBits(letters & ~otherLetters, limit) || !fewBits(otherLetters & ~letters, limit)) return;
    if (pattern.boundedDistanceTo(otherText, limit) <= limit) found.push_back(other);
  };
  const size_t n = text.size();
  const size_t shortest = n > static_cast<size_t>(limit) ? n - static_cast<size_t>(limit) : 0;
  for (size_t m = shortest; m <= n + static_cast<size_t>(limit); ++m) {
    const int count = pieceCount(m);
    if (count == 0) {
      for (uint16_t other : shortEntries_)
        if (keyedText(other).size() == m) compare(other);
      continue;
    }
    const int lengthDifference = static_cast<int>(n) - static_cast<int>(m);
    for (int piece = 0; piece < count; ++piece) {
      const size_t start = pieceStart(m, count, piece);
      const size_t length = pieceLength(m, count, piece);
      // Count the edits piece by piece, each edit with the piece whose
      // bytes it changes or after which it inserts: at the first piece
      // where the edits so far fall behind the pieces so far, that piece
      // is whole and exactly `piece` edits lie before it, at most
      // limit - piece after it. The text before it moves by no more than
      // the edits before, the text after by no more than those after.
      for (int shift = -piece; shift <= piece; ++shift) {
        if (std::abs(lengthDifference - shift) > limit - piece) continue;
        const long at = static_cast<long>(start) + shift;
        if (at < 0 || static_cast<size_t>(at) + length > n) continue;
        const std::string_view stretch = text.substr(static_cast<size_t>(at), length);
        const uint32_t run = pieceRun(m, piece, stretch);
        for (uint32_t k = pieceRuns_[run]; k < pieceRuns_[run + 1]; ++k) {
          const uint16_t other = pieceEntries_[k];
          const std::string_view otherText = keyedText(other);
          if (otherText.size() == m && std::memcmp(otherText.data() + start, stretch.data(), length) == 0)
            compare(other);
        }
      }
    }
  }

  for (const auto& [other, keys] : changed_)
    if (other != entry && alike(asking, keys)) found.push_back(other);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace kinlex
