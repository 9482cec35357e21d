#include "editing/identical_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "editing/change_list.h"
#include "layout/formats.h"
#include "run/name_entries.h"
#include "run/name_entry.h"
#include "store/array_slots.h"

namespace kinlex {
namespace {

static_assert(kNameLength == 16, "a text is held as two 8-byte words");
// The names changed have a place for every name number, and so for every
// reference a change record can hold.
static_assert(kMaxNameNumber >= std::numeric_limits<decltype(ChangeRecord::oldRef)>::max(),
              "a change record's reference is a name number");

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

// Where a text's search of the hash table begins. Not nameTextFingerprint:
// this hash only places candidates, whose texts are then compared whole,
// and its shorter mix spreads generated tables as evenly while the search
// runs some 5% faster with it.
uint64_t textHash(const TextWords& text) {
  uint64_t h = text.low * 0x9E3779B97F4A7C15ull ^ (text.high + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

bool takesPartInIdenticalGroup(const NameEntry& entry, int32_t k, bool changesConverted,
                               const std::vector<bool>& changed) {
  if (entry.useCount < 0 || isRootName(entry)) return false;
  const int32_t ref = changesConverted ? entry.oldNumber : k;
  return ref < 0 || static_cast<size_t>(ref) >= changed.size() || !changed[static_cast<size_t>(ref)];
}

namespace {

// Whether the answer held was worked out from the table, the name count
// and the change records as they are now.
bool memoHoldsFor(const RunState& state, const std::vector<uint32_t>& changes, bool changesConverted) {
  const IdenticalNamesMemo& memo = state.identicalNamesMemo;
  return memo.held && memo.storeChanges == arrayStoreChanges() && memo.table == state.tableHandle &&
         memo.nameCount == state.nameCount && memo.changesConverted == changesConverted && memo.changes == changes;
}

// A record as the memo keeps it: oldRef, then newRef << 16.
uint32_t packedChange(const ChangeRecord& change) { return change.oldRef | static_cast<uint32_t>(change.newRef) << 16; }

std::vector<uint32_t> packedChanges(const std::vector<ChangeRecord>& changes) {
  std::vector<uint32_t> packed;
  packed.reserve(changes.size());
  for (const ChangeRecord& change : changes) packed.push_back(packedChange(change));
  return packed;
}

// The search itself, from the change records as read (oldRef, then newRef
// << 16).
std::vector<NameMerge> searchIdenticalMerges(RunState& state, const std::vector<uint32_t>& changes) {
  // The names that a live record changes, as the records name them: by
  // table index, or by old number once converted.
  std::vector<bool> changed(kMaxNameNumber + 1, false);
  for (const uint32_t change : changes) {
    const uint32_t oldRef = change & 0xFFFF;
    if (oldRef != 0) changed[oldRef] = true;
  }

  const int32_t n = state.nameCount > 0 ? state.nameCount : 0;
  // The entries are read where they lie in the table, without a copy of
  // each: a table that cannot be read so holds no names to compare.
  ArrayReadView table;
  if (!readNameEntries(state.tableHandle, n, &table)) return {};
  auto entryAt = [&](int32_t k) { return table.element(static_cast<uint32_t>(k)); };
  auto textOf = [&](int32_t k) { return textWords(entryText(entryAt(k))); };

  // The first entry of each text in table order, found by a hash table of
  // table indices: every later entry of that text merges into it, and the
  // merges come out in table order of the merged entries. A slot's text is
  // the table's own. Beside its index a slot holds the high bits of its
  // text's hash, so that a probe reads the text of an entry elsewhere in
  // the table only when those bits match; the slots are 32 bits while
  // every index fits in 16 (a name file's numbers do), so that the table
  // is half the memory to touch.
  size_t capacity = 64;
  while (capacity < static_cast<size_t>(n) * 2) capacity *= 2;
  std::vector<NameMerge> merges;
  // The entries are read in turn while their slots lie anywhere in the
  // hash table, which the entries read meanwhile push out of the nearer
  // caches: each slot is asked for kSlotsAhead entries before it is probed,
  // its hash kept until then.
  constexpr int32_t kSlotsAhead = 16;
  uint64_t hashes[kSlotsAhead];
  auto search = [&](auto& firstOfText, auto indexBits) {  // tag << indexBits | table index; 0: empty
    using Slot = typename std::remove_reference_t<decltype(firstOfText)>::value_type;
    constexpr unsigned kIndexBits = decltype(indexBits)::value;
    constexpr Slot kIndexMask = (Slot{1} << kIndexBits) - 1;
    const auto askForSlot = [&](int32_t k) {
      const uint64_t hash = textHash(textOf(k));
      hashes[k % kSlotsAhead] = hash;
      __builtin_prefetch(&firstOfText[hash & (capacity - 1)]);
    };
    for (int32_t k = 1; k <= n && k <= kSlotsAhead; ++k) askForSlot(k);
    NameEntry entry{};
    for (int32_t k = 1; k <= n; ++k) {
      const uint64_t hash = hashes[k % kSlotsAhead];
      if (k + kSlotsAhead <= n) askForSlot(k + kSlotsAhead);
      std::memcpy(entry.name, entryText(entryAt(k)), kNameLength);
      entry.useCount = entryInt(entryAt(k), offsetof(NameEntry, useCount));
      entry.oldNumber = entryInt(entryAt(k), offsetof(NameEntry, oldNumber));
      if (!takesPartInIdenticalGroup(entry, k, state.changesConverted, changed)) continue;
      const TextWords text = textWords(entry.name);
      const Slot tag = static_cast<Slot>(static_cast<Slot>(hash >> (64 - kIndexBits)) << kIndexBits);
      for (size_t at = hash & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
        const Slot slot = firstOfText[at];
        if (slot == 0) {
          firstOfText[at] = tag | static_cast<Slot>(k);
          break;
        }
        if ((slot & ~kIndexMask) != tag) continue;
        const auto first = static_cast<int32_t>(slot & kIndexMask);
        if (textOf(first) == text) {
          merges.push_back({k, first});
          break;
        }
      }
    }
  };
  if (n <= 65535) {
    std::vector<uint32_t> firstOfText(capacity, 0);
    search(firstOfText, std::integral_constant<unsigned, 16>{});
  } else {
    std::vector<uint64_t> firstOfText(capacity, 0);
    search(firstOfText, std::integral_constant<unsigned, 32>{});
  }
  return merges;
}

}  // namespace

std::vector<NameMerge> findIdenticalMerges(RunState& state) {
  std::vector<uint32_t> changes;
  changes.reserve(static_cast<size_t>(state.changeCount > 0 ? state.changeCount : 0));
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    changes.push_back(packedChange(readChange(state, k)));
  }
  IdenticalNamesMemo& memo = state.identicalNamesMemo;
  if (memoHoldsFor(state, changes, state.changesConverted)) return memo.merges;
  memo.held = false;
  std::vector<NameMerge> merges = searchIdenticalMerges(state, changes);
  memo.storeChanges = arrayStoreChanges();
  memo.table = state.tableHandle;
  memo.nameCount = state.nameCount;
  memo.changesConverted = state.changesConverted;
  memo.changes = std::move(changes);
  memo.merges = merges;
  memo.held = true;
  return merges;
}

void noteChangeListConverted(RunState& state, const std::vector<ChangeRecord>& before,
                             const std::vector<ChangeRecord>& after) {
  IdenticalNamesMemo& memo = state.identicalNamesMemo;
  const int32_t n = state.nameCount;
  bool sameEntries = before.size() == after.size() && memoHoldsFor(state, packedChanges(before), false);
  for (size_t j = 0; sameEntries && j < before.size(); ++j) {
    const uint16_t oldRef = before[j].oldRef;
    sameEntries = oldRef == 0 ? after[j].oldRef == 0 : oldRef <= n;
  }
  // Each record names the same entry in either form when the old numbers
  // are each of 1..n once.
  if (sameEntries && !entriesByOldNumber(oldNumbersOfEntries(state)).empty()) {
    memo.changes = packedChanges(after);
    memo.changesConverted = true;
  } else {
    memo.held = false;
  }
}

}  // namespace kinlex
