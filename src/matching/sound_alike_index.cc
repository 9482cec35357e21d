// Candidates come from one sorted list of hashed keys: each entry's Soundex
// code, its Daitch-Mokotoff codes, and its case-folded text with up to one
// letter left out (up to two for texts of 6 or more characters). Two texts
// within edit distance k share a text that each reaches by leaving out at
// most k letters, so the asking name's own such texts find every name in
// reach; each candidate is then checked on its keys, so a hash collision or
// a stale key of a renamed entry never shows a wrong name.
//
// The build is cut into small steps (one entry keyed, a few thousand
// postings counted or placed by a pass of the radix sort, a stretch of the
// directory), so that it can run in the pauses between keys; building at
// once is taking every step in a row.
#include "matching/sound_alike_index.h"

#include <algorithm>
#include <utility>

#include "matching/daitch_mokotoff.h"
#include "matching/edit_distance.h"
#include "matching/letter_folding.h"
#include "matching/soundex.h"

namespace kinlex {
namespace {

constexpr int kEntryBits = 20;
constexpr uint64_t kEntryMask = (uint64_t{1} << kEntryBits) - 1;
constexpr int kDirectoryBits = 20;
constexpr int kDirectoryShift = 64 - kDirectoryBits;

enum class KeyKind : uint8_t { kSoundex = 1, kDaitchMokotoff = 2, kText = 3 };

constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kHashFactor = 1099511628211ull;

uint64_t mixByte(uint64_t hash, uint8_t byte) { return (hash ^ byte) * kHashFactor; }

// The hash of a key in the high bits of a posting, the low bits free for
// the entry.
uint64_t keyHash(KeyKind kind, std::string_view key) {
  uint64_t hash = mixByte(kHashStart, static_cast<uint8_t>(kind));
  for (char c : key) hash = mixByte(hash, static_cast<uint8_t>(c));
  return hash >> kEntryBits;
}

// Calls found(hash) with the key hash of the text and of each text made by
// leaving out up to `deletions` of its letters (a text reached in two ways
// comes twice). The hashes are those of keyHash on the shortened texts.
template <typename Found>
void forEachShortenedHash(const std::string& text, int deletions, Found found) {
  const size_t n = text.size();
  const uint64_t start = mixByte(kHashStart, static_cast<uint8_t>(KeyKind::kText));
  auto hashWithout = [&](size_t skipA, size_t skipB) {
    uint64_t hash = start;
    for (size_t k = 0; k < n; ++k)
      if (k != skipA && k != skipB) hash = mixByte(hash, static_cast<uint8_t>(text[k]));
    return hash >> kEntryBits;
  };
  found(hashWithout(n, n));
  if (deletions < 1) return;
  for (size_t i = 0; i < n; ++i) {
    // Leaving out the second of two equal letters gives the same text as
    // leaving out the first: each text once where that is cheap to see.
    if (i > 0 && text[i] == text[i - 1]) continue;
    found(hashWithout(i, n));
    if (deletions < 2) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (j > i + 1 && text[j] == text[j - 1]) continue;
      found(hashWithout(i, j));
    }
  }
}

// The postings are sorted by all 64 bits: four passes of a 16-bit radix
// sort, far quicker than a comparison sort on millions of them.
constexpr int kDigitBits = 16;
constexpr size_t kDigitBuckets = size_t{1} << kDigitBits;
// The work of one step of the sort and of the directory: some microseconds.
constexpr size_t kPostingsPerStep = 4096;
constexpr size_t kBucketsPerStep = 65536;
constexpr size_t kScratchPerStep = 65536;
constexpr size_t kPostingsPerPiece = 65536;

uint64_t stepsTaken = 0;

// The edit limit of any name that may ask for this one: names of 8 or more
// characters allow 2, and a text within 2 of them has at least 6.
int indexedDeletions(const std::string& folded) { return folded.size() >= 6 ? 2 : 1; }

}  // namespace

int alikeEditLimit(std::string_view foldedText) { return foldedText.size() >= 8 ? 2 : 1; }

SoundAlikeIndex::Keys SoundAlikeIndex::keysOf(std::string_view text) {
  Keys keys;
  keys.folded = caseFolded(text);
  keys.soundex = americanSoundex(text);
  keys.dmCodes = daitchMokotoffCodes(text);
  return keys;
}

SoundAlikeIndex::SoundAlikeIndex(const std::vector<std::string>& texts)
    : SoundAlikeIndex(texts.empty() ? 0 : static_cast<int32_t>(texts.size()) - 1,
                      [&texts](int32_t entry) { return texts[static_cast<size_t>(entry)]; }) {
  finishBuild();  // the texts are not kept: nothing refers to them after this
}

SoundAlikeIndex::SoundAlikeIndex(int32_t entryCount, TextOf textOf)
    : entries_(static_cast<size_t>(std::max(entryCount, 0)) + 1), stage_(Stage::kKeys), textOf_(std::move(textOf)) {}

uint64_t SoundAlikeIndex::stepsTakenByAll() { return stepsTaken; }

bool SoundAlikeIndex::buildSteps(size_t steps) {
  for (size_t k = 0; k < steps && !complete(); ++k) step();
  return !complete();
}

bool SoundAlikeIndex::buildFor(std::chrono::steady_clock::duration slice) {
  const auto end = std::chrono::steady_clock::now() + slice;
  bool first = true;
  while (!complete()) {
    // The steps that give millions of postings' room back to the system
    // take some milliseconds of their own: each begins a slice.
    if (!first && givesRoomBack()) break;
    step();
    first = false;
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return !complete();
}

bool SoundAlikeIndex::givesRoomBack() const {
  return stage_ == Stage::kReleaseScratch || (stage_ == Stage::kJoinPieces && position_ + 1 >= pieces_.size());
}

void SoundAlikeIndex::finishBuild() {
  while (!complete()) step();
}

void SoundAlikeIndex::step() {
  ++stepsTaken;
  switch (stage_) {
    case Stage::kKeys: keyNextEntry(); break;
    case Stage::kJoinPieces: joinPiece(); break;
    case Stage::kScratch: growScratch(); break;
    case Stage::kReleaseScratch: releaseScratch(); break;
    case Stage::kDirectory: growDirectory(); break;
    case Stage::kCountDigits: countDigits(); break;
    case Stage::kPlaceDigits: placeDigits(); break;
    case Stage::kCountBuckets: countBuckets(); break;
    case Stage::kSumBuckets: sumBuckets(); break;
    case Stage::kComplete: break;
  }
}

void SoundAlikeIndex::keyNextEntry() {
  // Entries past what a posting can name are never found.
  const int32_t last = std::min<int32_t>(entryCount(), static_cast<int32_t>(kEntryMask));
  if (nextEntry_ <= last) {
    const int32_t entry = nextEntry_++;
    const auto given = givenTexts_.find(entry);
    entries_[static_cast<size_t>(entry)] = keysOf(given != givenTexts_.end() ? given->second : textOf_(entry));
    addPostings(entry);
  }
  if (nextEntry_ > last) {
    textOf_ = nullptr;
    givenTexts_.clear();
    size_t total = 0;
    for (const std::vector<uint64_t>& piece : pieces_) total += piece.size();
    postings_.clear();
    postings_.reserve(total);
    position_ = 0;
    stage_ = Stage::kJoinPieces;
  }
}

void SoundAlikeIndex::joinPiece() {
  if (position_ < pieces_.size()) {
    std::vector<uint64_t>& piece = pieces_[position_++];
    postings_.insert(postings_.end(), piece.begin(), piece.end());
    std::vector<uint64_t>().swap(piece);
  }
  if (position_ < pieces_.size()) return;
  pieces_.clear();
  digitShift_ = 0;
  scratch_.clear();
  scratch_.reserve(postings_.size());
  stage_ = Stage::kScratch;
}

void SoundAlikeIndex::growScratch() {
  // Millions of postings: the room for the sort is cleared a stretch a step.
  scratch_.resize(std::min(postings_.size(), scratch_.size() + kScratchPerStep));
  if (scratch_.size() == postings_.size()) startDigitPass();
}

void SoundAlikeIndex::startDigitPass() {
  digitStarts_.assign(kDigitBuckets, 0);
  position_ = 0;
  stage_ = Stage::kCountDigits;
}

// The loops of the steps work on local copies of the members they read,
// which the compiler could otherwise not keep in registers while it
// writes through the counts.

void SoundAlikeIndex::countDigits() {
  const size_t end = std::min(postings_.size(), position_ + kPostingsPerStep);
  const uint64_t* postings = postings_.data();
  size_t* starts = digitStarts_.data();
  const int shift = digitShift_;
  for (size_t k = position_; k < end; ++k) ++starts[(postings[k] >> shift) & (kDigitBuckets - 1)];
  position_ = end;
  if (position_ < postings_.size()) return;
  size_t total = 0;
  for (size_t& start : digitStarts_) {
    const size_t count = start;
    start = total;
    total += count;
  }
  position_ = 0;
  stage_ = Stage::kPlaceDigits;
}

void SoundAlikeIndex::placeDigits() {
  const size_t end = std::min(postings_.size(), position_ + kPostingsPerStep);
  const uint64_t* postings = postings_.data();
  uint64_t* placed = scratch_.data();
  size_t* starts = digitStarts_.data();
  const int shift = digitShift_;
  for (size_t k = position_; k < end; ++k) {
    const uint64_t posting = postings[k];
    placed[starts[(posting >> shift) & (kDigitBuckets - 1)]++] = posting;
  }
  position_ = end;
  if (position_ < postings_.size()) return;
  postings_.swap(scratch_);
  digitShift_ += kDigitBits;
  if (digitShift_ < 64) {
    startDigitPass();
    return;
  }
  stage_ = Stage::kReleaseScratch;
}

void SoundAlikeIndex::releaseScratch() {
  std::vector<uint64_t>().swap(scratch_);
  std::vector<size_t>().swap(digitStarts_);
  directory_.clear();
  directory_.reserve((size_t{1} << kDirectoryBits) + 1);
  stage_ = Stage::kDirectory;
}

void SoundAlikeIndex::growDirectory() {
  const size_t size = (size_t{1} << kDirectoryBits) + 1;
  directory_.resize(std::min(size, directory_.size() + kBucketsPerStep), 0);
  if (directory_.size() < size) return;
  position_ = 0;
  stage_ = Stage::kCountBuckets;
}

void SoundAlikeIndex::countBuckets() {
  const size_t end = std::min(postings_.size(), position_ + kPostingsPerStep);
  const uint64_t* postings = postings_.data();
  uint32_t* directory = directory_.data();
  for (size_t k = position_; k < end; ++k) ++directory[(postings[k] >> kDirectoryShift) + 1];
  position_ = end;
  if (position_ < postings_.size()) return;
  position_ = 1;
  stage_ = Stage::kSumBuckets;
}

void SoundAlikeIndex::sumBuckets() {
  const size_t end = std::min(directory_.size(), position_ + kBucketsPerStep);
  uint32_t* directory = directory_.data();
  for (size_t k = position_; k < end; ++k) directory[k] += directory[k - 1];
  position_ = end;
  if (position_ == directory_.size()) stage_ = Stage::kComplete;
}

void SoundAlikeIndex::addPostings(int32_t entry) {
  const Keys& keys = entries_[entry];
  auto add = [&](uint64_t hash) {
    // Pieces of a fixed size: a growing list of millions would now and
    // then be copied whole, far longer than a step.
    if (pieces_.empty() || pieces_.back().size() == kPostingsPerPiece) {
      pieces_.emplace_back();
      pieces_.back().reserve(kPostingsPerPiece);
    }
    pieces_.back().push_back(hash << kEntryBits | static_cast<uint64_t>(entry));
  };
  if (!keys.soundex.empty()) add(keyHash(KeyKind::kSoundex, keys.soundex));
  for (const std::string& code : keys.dmCodes) add(keyHash(KeyKind::kDaitchMokotoff, code));
  forEachShortenedHash(keys.folded, indexedDeletions(keys.folded), add);
}

void SoundAlikeIndex::changeText(int32_t entry, std::string_view text) {
  if (entry < 1 || entry > entryCount()) return;
  if (stage_ == Stage::kKeys && entry >= nextEntry_) {
    // Not keyed yet: it will be keyed from this text, its postings current.
    givenTexts_[entry] = std::string(text);
    return;
  }
  entries_[entry] = keysOf(text);
  if (std::find(changed_.begin(), changed_.end(), entry) == changed_.end()) changed_.push_back(entry);
}

bool SoundAlikeIndex::alike(const Keys& asking, const Keys& other) const {
  if (!asking.soundex.empty() && asking.soundex == other.soundex) return true;
  for (const std::string& code : asking.dmCodes)
    if (std::find(other.dmCodes.begin(), other.dmCodes.end(), code) != other.dmCodes.end()) return true;
  const int limit = alikeEditLimit(asking.folded);
  return boundedEditDistance(asking.folded, other.folded, limit) <= limit;
}

std::vector<int32_t> SoundAlikeIndex::alikes(int32_t entry) const {
  if (entry < 1 || entry > entryCount() || !complete()) return {};
  const Keys& asking = entries_[entry];
  std::vector<int32_t> candidates = changed_;
  auto collectHash = [&](uint64_t hash) {
    const uint64_t low = hash << kEntryBits;
    if (directory_.empty()) return;
    const size_t bucket = static_cast<size_t>(low >> kDirectoryShift);
    const auto end = postings_.begin() + directory_[bucket + 1];
    auto it = std::lower_bound(postings_.begin() + directory_[bucket], end, low);
    for (; it != end && (*it & ~kEntryMask) == low; ++it)
      candidates.push_back(static_cast<int32_t>(*it & kEntryMask));
  };
  auto collect = [&](KeyKind kind, std::string_view key) { collectHash(keyHash(kind, key)); };
  if (!asking.soundex.empty()) collect(KeyKind::kSoundex, asking.soundex);
  for (const std::string& code : asking.dmCodes) collect(KeyKind::kDaitchMokotoff, code);
  forEachShortenedHash(asking.folded, alikeEditLimit(asking.folded), collectHash);

  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<int32_t> found;
  for (int32_t candidate : candidates)
    if (candidate != entry && alike(asking, entries_[candidate])) found.push_back(candidate);
  return found;
}

}  // namespace kinlex
