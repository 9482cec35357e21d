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
    digitShift_ = 0;
    scratch_.resize(postings_.size());
    startDigitPass();
  }
}

void SoundAlikeIndex::startDigitPass() {
  digitStarts_.assign(kDigitBuckets, 0);
  position_ = 0;
  stage_ = Stage::kCountDigits;
}

void SoundAlikeIndex::countDigits() {
  const size_t end = std::min(postings_.size(), position_ + kPostingsPerStep);
  for (; position_ < end; ++position_) ++digitStarts_[(postings_[position_] >> digitShift_) & (kDigitBuckets - 1)];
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
  for (; position_ < end; ++position_) {
    const uint64_t posting = postings_[position_];
    scratch_[digitStarts_[(posting >> digitShift_) & (kDigitBuckets - 1)]++] = posting;
  }
  if (position_ < postings_.size()) return;
  postings_.swap(scratch_);
  digitShift_ += kDigitBits;
  if (digitShift_ < 64) {
    startDigitPass();
    return;
  }
  std::vector<uint64_t>().swap(scratch_);
  std::vector<size_t>().swap(digitStarts_);
  directory_.assign((size_t{1} << kDirectoryBits) + 1, 0);
  position_ = 0;
  stage_ = Stage::kCountBuckets;
}

void SoundAlikeIndex::countBuckets() {
  const size_t end = std::min(postings_.size(), position_ + kPostingsPerStep);
  for (; position_ < end; ++position_) ++directory_[(postings_[position_] >> kDirectoryShift) + 1];
  if (position_ < postings_.size()) return;
  position_ = 1;
  stage_ = Stage::kSumBuckets;
}

void SoundAlikeIndex::sumBuckets() {
  const size_t end = std::min(directory_.size(), position_ + kBucketsPerStep);
  for (; position_ < end; ++position_) directory_[position_] += directory_[position_ - 1];
  if (position_ == directory_.size()) stage_ = Stage::kComplete;
}

void SoundAlikeIndex::addPostings(int32_t entry) {
  const Keys& keys = entries_[entry];
  auto post = [&](KeyKind kind, std::string_view key) {
    postings_.push_back(keyHash(kind, key) << kEntryBits | static_cast<uint64_t>(entry));
  };
  if (!keys.soundex.empty()) post(KeyKind::kSoundex, keys.soundex);
  for (const std::string& code : keys.dmCodes) post(KeyKind::kDaitchMokotoff, code);
  forEachShortenedHash(keys.folded, indexedDeletions(keys.folded), [&](uint64_t hash) {
    postings_.push_back(hash << kEntryBits | static_cast<uint64_t>(entry));
  });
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
