// Candidates come from one sorted list of hashed keys: each entry's Soundex
// code, its Daitch-Mokotoff codes, and its case-folded text with up to one
// letter left out (up to two for texts of 6 or more characters). Two texts
// within edit distance k share a text that each reaches by leaving out at
// most k letters, so the asking name's own such texts find every name in
// reach; each candidate is then checked on its keys, so a hash collision or
// a stale key of a renamed entry never shows a wrong name.
#include "matching/sound_alike_index.h"

#include <algorithm>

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

// Sorts the postings by all 64 bits: four passes of a 16-bit radix sort,
// far quicker than a comparison sort on millions of them.
void sortPostings(std::vector<uint64_t>& postings) {
  constexpr int kDigitBits = 16;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  std::vector<uint64_t> scratch(postings.size());
  std::vector<size_t> starts(kBuckets);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    std::fill(starts.begin(), starts.end(), 0);
    for (uint64_t posting : postings) ++starts[(posting >> shift) & (kBuckets - 1)];
    size_t total = 0;
    for (size_t& start : starts) {
      const size_t count = start;
      start = total;
      total += count;
    }
    for (uint64_t posting : postings) scratch[starts[(posting >> shift) & (kBuckets - 1)]++] = posting;
    postings.swap(scratch);
  }
}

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

SoundAlikeIndex::SoundAlikeIndex(const std::vector<std::string>& texts) {
  entries_.resize(std::max<size_t>(texts.size(), 1));
  for (size_t entry = 1; entry < texts.size() && entry <= kEntryMask; ++entry) {
    entries_[entry] = keysOf(texts[entry]);
    addPostings(static_cast<int32_t>(entry));
  }
  sortPostings(postings_);
  directory_.assign((size_t{1} << kDirectoryBits) + 1, 0);
  for (uint64_t posting : postings_) ++directory_[(posting >> kDirectoryShift) + 1];
  for (size_t bucket = 1; bucket < directory_.size(); ++bucket) directory_[bucket] += directory_[bucket - 1];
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
  if (entry < 1 || entry > entryCount()) return {};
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
