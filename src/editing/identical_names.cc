#include "editing/identical_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "editing/change_list.h"
#include "run/name_entry.h"

namespace kinlex {
namespace {

static_assert(kNameLength == 16, "a text is held as two 8-byte words");

// A 16-character text as two words, compared without a call.
struct TextWords {
  uint64_t low = 0;
  uint64_t high = 0;
  bool operator==(const TextWords& other) const { return low == other.low && high == other.high; }
};

TextWords textWords(const char* text) {
  TextWords words;
  std::memcpy(&words.low, text, 8);
  std::memcpy(&words.high, text + 8, 8);
  return words;
}

uint64_t textHash(const TextWords& text) {
  uint64_t h = text.low * 0x9E3779B97F4A7C15ull ^ (text.high + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

std::vector<NameMerge> findIdenticalMerges(RunState& state) {
  // The names that a live record changes, as the records name them: by
  // table index, or by old number once converted.
  std::vector<bool> changed(65536, false);
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    const ChangeRecord change = readChange(state, k);
    if (change.oldRef != 0) changed[change.oldRef] = true;
  }

  // The first entry of each text in table order, found by a hash table
  // of the texts: every later entry of that text merges into it, and the
  // merges come out in table order of the merged entries. Compact entries
  // instead of a hash map of strings keep this small on a full table.
  const size_t names = static_cast<size_t>(state.nameCount > 0 ? state.nameCount : 0);
  size_t capacity = 64;
  while (capacity < names * 2) capacity *= 2;
  std::vector<TextWords> texts(names + 1);
  std::vector<int32_t> firstOfText(capacity, 0);  // table indices; 0: empty
  std::vector<NameMerge> merges;
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (workEntry.useCount < 0 || isRootName(workEntry)) continue;
    const int32_t ref = state.changesConverted ? workEntry.oldNumber : k;
    if (ref >= 0 && ref < 65536 && changed[static_cast<size_t>(ref)]) continue;
    const TextWords text = textWords(workEntry.name);
    texts[static_cast<size_t>(k)] = text;
    for (size_t at = textHash(text) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      const int32_t first = firstOfText[at];
      if (first == 0) {
        firstOfText[at] = k;
        break;
      }
      if (texts[static_cast<size_t>(first)] == text) {
        merges.push_back({k, first});
        break;
      }
    }
  }
  return merges;
}

}  // namespace kinlex
