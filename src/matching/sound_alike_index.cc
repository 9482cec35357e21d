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

enum class KeyKind : uint8_t { kSoundex = 1, kDaitchMokotoff = 2, kText = 3 };

uint64_t keyHash(KeyKind kind, std::string_view key) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  mix(static_cast<uint8_t>(kind));
  for (char c : key) mix(static_cast<uint8_t>(c));
  return hash >> kEntryBits;
}

// The text with up to `deletions` letters left out, each once.
std::vector<std::string> shortenedTexts(const std::string& text, int deletions) {
  std::vector<std::string> texts{text};
  if (deletions >= 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      std::string one = text;
      one.erase(i, 1);
      if (deletions >= 2) {
        for (size_t j = i; j < one.size(); ++j) {
          std::string two = one;
          two.erase(j, 1);
          texts.push_back(std::move(two));
        }
      }
      texts.push_back(std::move(one));
    }
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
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
  std::sort(postings_.begin(), postings_.end());
}

void SoundAlikeIndex::addPostings(int32_t entry) {
  const Keys& keys = entries_[entry];
  auto post = [&](KeyKind kind, std::string_view key) {
    postings_.push_back(keyHash(kind, key) << kEntryBits | static_cast<uint64_t>(entry));
  };
  if (!keys.soundex.empty()) post(KeyKind::kSoundex, keys.soundex);
  for (const std::string& code : keys.dmCodes) post(KeyKind::kDaitchMokotoff, code);
  for (const std::string& text : shortenedTexts(keys.folded, indexedDeletions(keys.folded)))
    post(KeyKind::kText, text);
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
  auto collect = [&](KeyKind kind, std::string_view key) {
    const uint64_t low = keyHash(kind, key) << kEntryBits;
    auto it = std::lower_bound(postings_.begin(), postings_.end(), low);
    for (; it != postings_.end() && (*it & ~kEntryMask) == low; ++it)
      candidates.push_back(static_cast<int32_t>(*it & kEntryMask));
  };
  if (!asking.soundex.empty()) collect(KeyKind::kSoundex, asking.soundex);
  for (const std::string& code : asking.dmCodes) collect(KeyKind::kDaitchMokotoff, code);
  for (const std::string& text : shortenedTexts(asking.folded, alikeEditLimit(asking.folded)))
    collect(KeyKind::kText, text);

  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<int32_t> found;
  for (int32_t candidate : candidates)
    if (candidate != entry && alike(asking, entries_[candidate])) found.push_back(candidate);
  return found;
}

}  // namespace kinlex
