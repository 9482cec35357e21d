// Candidates come from one list of hashed keys: each entry's Soundex
// code, its Daitch-Mokotoff codes, and its case-folded text with up to one
// letter left out (up to two for texts of 6 or more characters). Two texts
// within edit distance k share a text that each reaches by leaving out at
// most k letters, so the asking name's own such texts find every name in
// reach; each candidate is then checked on its keys, so a hash collision or
// a stale key of a renamed entry never shows a wrong name.
//
// The list holds millions of postings, so each is 32 bits: the top bits of
// a key's hash choose its bucket of the directory, the posting keeps the
// next bits of the hash and the entry. The postings are counted into their
// buckets as the entries are keyed and then placed straight into them, so
// the build needs no room beyond the list and the directory.
//
// The build is cut into small steps (one entry keyed, a few dozen entries'
// postings placed, a stretch of buckets sorted or of the directory summed),
// so that it can run in the pauses between keys; building at once is taking
// every step in a row.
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
constexpr uint32_t kEntryMask = (uint32_t{1} << kEntryBits) - 1;
constexpr int kDirectoryBits = 18;
constexpr int kDirectoryShift = 64 - kDirectoryBits;
constexpr int kTagBits = 32 - kEntryBits;  // the hash's bits below the bucket's kept in a posting
constexpr size_t kBuckets = size_t{1} << kDirectoryBits;

enum class KeyKind : uint8_t { kSoundex = 1, kDaitchMokotoff = 2, kText = 3 };

constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kHashFactor = 1099511628211ull;

uint64_t mixByte(uint64_t hash, uint8_t byte) { return (hash ^ byte) * kHashFactor; }

// The hash of a packed code: FNV-1a over the key kind and its four bytes,
// high first.
uint64_t codeHash(KeyKind kind, uint32_t code) {
  uint64_t hash = mixByte(kHashStart, static_cast<uint8_t>(kind));
  for (int shift = 24; shift >= 0; shift -= 8) hash = mixByte(hash, static_cast<uint8_t>(code >> shift));
  return hash;
}

size_t bucketOf(uint64_t hash) { return static_cast<size_t>(hash >> kDirectoryShift); }

// The posting of an entry under a key's hash, and its lowest possible value
// for that hash (entry 0).
uint32_t postingOf(uint64_t hash, uint32_t entry) {
  return static_cast<uint32_t>((hash >> (kDirectoryShift - kTagBits)) & ((uint64_t{1} << kTagBits) - 1)) << kEntryBits |
         entry;
}

// Calls found(hash) with the key hash of the text and of each text made by
// leaving out up to `deletions` of its letters (a text reached in two ways
// comes twice): FNV-1a over the key kind and the bytes of the text.
template <typename Found>
void forEachShortenedHash(const std::string& text, int deletions, Found found) {
  const size_t n = text.size();
  const uint64_t start = mixByte(kHashStart, static_cast<uint8_t>(KeyKind::kText));
  auto hashWithout = [&](size_t skipA, size_t skipB) {
    uint64_t hash = start;
    for (size_t k = 0; k < n; ++k)
      if (k != skipA && k != skipB) hash = mixByte(hash, static_cast<uint8_t>(text[k]));
    return hash;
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

// The work of one step: some microseconds.
constexpr size_t kBucketsPerStep = 65536;
constexpr size_t kBucketsSortedPerStep = 8192;
constexpr size_t kPostingRoomPerStep = 131072;
constexpr int32_t kEntriesPlacedPerStep = 64;

uint64_t stepsTaken = 0;

// The edit limit of any name that may ask for this one: names of 8 or more
// characters allow 2, and a text within 2 of them has at least 6.
int indexedDeletions(const std::string& folded) { return folded.size() >= 6 ? 2 : 1; }

}  // namespace

int alikeEditLimit(std::string_view foldedText) { return foldedText.size() >= 8 ? 2 : 1; }

SoundAlikeIndex::Keys SoundAlikeIndex::keysOf(std::string_view text) {
  Keys keys;
  keys.folded = caseFolded(text);
  for (char c : americanSoundex(text)) keys.soundex = keys.soundex << 8 | static_cast<uint8_t>(c);
  const std::vector<std::string> codes = daitchMokotoffCodes(text);
  keys.dmFirst = static_cast<uint32_t>(dmCodes_.size());
  keys.dmCount = static_cast<uint32_t>(codes.size());
  for (const std::string& code : codes) {
    uint32_t number = 0;
    for (char digit : code) number = number * 10 + static_cast<uint32_t>(digit - '0');
    dmCodes_.push_back(number);
  }
  return keys;
}

SoundAlikeIndex::SoundAlikeIndex(const std::vector<std::string>& texts)
    : SoundAlikeIndex(texts.empty() ? 0 : static_cast<int32_t>(texts.size()) - 1,
                      [&texts](int32_t entry) { return texts[static_cast<size_t>(entry)]; }) {
  finishBuild();  // the texts are not kept: nothing refers to them after this
}

SoundAlikeIndex::SoundAlikeIndex(int32_t entryCount, TextOf textOf)
    : entries_(static_cast<size_t>(std::max(entryCount, 0)) + 1),
      stage_(Stage::kDirectory),
      textOf_(std::move(textOf)) {}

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
    case Stage::kDirectory: growDirectory(); break;
    case Stage::kKeys: keyNextEntry(); break;
    case Stage::kSumBuckets: sumBuckets(); break;
    case Stage::kPostingRoom: growPostingRoom(); break;
    case Stage::kPlacePostings: placePostings(); break;
    case Stage::kSortBuckets: sortBuckets(); break;
    case Stage::kComplete: break;
  }
}

// The hash of every key of the entry: its postings.
template <typename Found>
void SoundAlikeIndex::forEachPosting(const Keys& keys, Found found) const {
  if (keys.soundex != 0) found(codeHash(KeyKind::kSoundex, keys.soundex));
  for (uint32_t k = 0; k < keys.dmCount; ++k) found(codeHash(KeyKind::kDaitchMokotoff, dmCodes_[keys.dmFirst + k]));
  forEachShortenedHash(keys.folded, indexedDeletions(keys.folded), found);
}

// The directory has two places more than there are buckets: the postings
// of bucket b are counted at b + 2, so that after the sum the place of
// bucket b + 1 is where bucket b begins, the place it is filled from; when
// all are placed, it is where bucket b ends, the start of bucket b + 1.
void SoundAlikeIndex::growDirectory() {
  const size_t size = kBuckets + 2;
  directory_.resize(std::min(size, directory_.size() + kBucketsPerStep), 0);
  if (directory_.size() == size) stage_ = Stage::kKeys;
}

void SoundAlikeIndex::keyNextEntry() {
  // Entries past what a posting can name are never found.
  const int32_t last = std::min<int32_t>(entryCount(), static_cast<int32_t>(kEntryMask));
  if (nextEntry_ <= last) {
    const int32_t entry = nextEntry_++;
    const auto given = givenTexts_.find(entry);
    Keys& keys = entries_[static_cast<size_t>(entry)];
    keys = keysOf(given != givenTexts_.end() ? given->second : textOf_(entry));
    uint32_t* directory = directory_.data();
    forEachPosting(keys, [directory](uint64_t hash) { ++directory[bucketOf(hash) + 2]; });
  }
  if (nextEntry_ > last) {
    textOf_ = nullptr;
    givenTexts_.clear();
    position_ = 2;
    stage_ = Stage::kSumBuckets;
  }
}

void SoundAlikeIndex::sumBuckets() {
  const size_t end = std::min(directory_.size(), position_ + kBucketsPerStep);
  uint32_t* directory = directory_.data();
  for (size_t k = position_; k < end; ++k) directory[k] += directory[k - 1];
  position_ = end;
  if (position_ < directory_.size()) return;
  postings_.clear();
  postings_.reserve(directory_.back());
  stage_ = Stage::kPostingRoom;
}

void SoundAlikeIndex::growPostingRoom() {
  // Millions of postings: the room is cleared a stretch a step.
  const size_t total = directory_.back();
  postings_.resize(std::min(total, postings_.size() + kPostingRoomPerStep));
  if (postings_.size() < total) return;
  nextEntry_ = 1;
  stage_ = Stage::kPlacePostings;
}

void SoundAlikeIndex::placePostings() {
  const int32_t last = std::min<int32_t>(entryCount(), static_cast<int32_t>(kEntryMask));
  const int32_t end = std::min(last + 1, nextEntry_ + kEntriesPlacedPerStep);
  uint32_t* directory = directory_.data();
  uint32_t* postings = postings_.data();
  for (int32_t entry = nextEntry_; entry < end; ++entry) {
    // The keys that were counted, even where the entry was renamed since.
    const auto counted = countedKeys_.find(entry);
    const Keys& keys = counted != countedKeys_.end() ? counted->second : entries_[static_cast<size_t>(entry)];
    const uint32_t entryBits = static_cast<uint32_t>(entry);
    forEachPosting(keys, [directory, postings, entryBits](uint64_t hash) {
      postings[directory[bucketOf(hash) + 1]++] = postingOf(hash, entryBits);
    });
  }
  nextEntry_ = end;
  if (nextEntry_ <= last) return;
  countedKeys_.clear();
  directory_.pop_back();  // now directory_[b] is where bucket b begins, and the last where all end
  position_ = 0;
  stage_ = Stage::kSortBuckets;
}

void SoundAlikeIndex::sortBuckets() {
  const size_t end = std::min(kBuckets, position_ + kBucketsSortedPerStep);
  uint32_t* postings = postings_.data();
  for (size_t b = position_; b < end; ++b) std::sort(postings + directory_[b], postings + directory_[b + 1]);
  position_ = end;
  if (position_ == kBuckets) stage_ = Stage::kComplete;
}

void SoundAlikeIndex::changeText(int32_t entry, std::string_view text) {
  if (entry < 1 || entry > entryCount()) return;
  const bool keyed = stage_ != Stage::kDirectory && !(stage_ == Stage::kKeys && entry >= nextEntry_);
  if (!keyed) {
    // Not keyed yet: it will be keyed from this text, its postings current.
    givenTexts_[entry] = std::string(text);
    return;
  }
  const bool placed = stage_ == Stage::kSortBuckets || stage_ == Stage::kComplete ||
                      (stage_ == Stage::kPlacePostings && entry < nextEntry_);
  // Counted but not placed: placed from the keys it was counted by, so
  // that every bucket fills exactly the room counted for it.
  if (!placed && countedKeys_.find(entry) == countedKeys_.end()) countedKeys_[entry] = entries_[entry];
  entries_[entry] = keysOf(text);
  if (std::find(changed_.begin(), changed_.end(), entry) == changed_.end()) changed_.push_back(entry);
}

bool SoundAlikeIndex::alike(const Keys& asking, const Keys& other) const {
  if (asking.soundex != 0 && asking.soundex == other.soundex) return true;
  const auto otherFirst = dmCodes_.begin() + other.dmFirst;
  const auto otherEnd = otherFirst + other.dmCount;
  for (uint32_t k = 0; k < asking.dmCount; ++k)
    if (std::find(otherFirst, otherEnd, dmCodes_[asking.dmFirst + k]) != otherEnd) return true;
  const int limit = alikeEditLimit(asking.folded);
  return boundedEditDistance(asking.folded, other.folded, limit) <= limit;
}

std::vector<int32_t> SoundAlikeIndex::alikes(int32_t entry) const {
  if (entry < 1 || entry > entryCount() || !complete()) return {};
  const Keys& asking = entries_[entry];
  std::vector<int32_t> candidates = changed_;
  auto collectHash = [&](uint64_t hash) {
    if (directory_.empty()) return;
    const size_t bucket = bucketOf(hash);
    const uint32_t low = postingOf(hash, 0);
    const auto end = postings_.begin() + directory_[bucket + 1];
    auto it = std::lower_bound(postings_.begin() + directory_[bucket], end, low);
    for (; it != end && (*it & ~kEntryMask) == low; ++it) candidates.push_back(static_cast<int32_t>(*it & kEntryMask));
  };
  if (asking.soundex != 0) collectHash(codeHash(KeyKind::kSoundex, asking.soundex));
  for (uint32_t k = 0; k < asking.dmCount; ++k) collectHash(codeHash(KeyKind::kDaitchMokotoff, dmCodes_[asking.dmFirst + k]));
  forEachShortenedHash(asking.folded, alikeEditLimit(asking.folded), collectHash);

  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<int32_t> found;
  for (int32_t candidate : candidates)
    if (candidate != entry && alike(asking, entries_[candidate])) found.push_back(candidate);
  return found;
}

}  // namespace kinlex
