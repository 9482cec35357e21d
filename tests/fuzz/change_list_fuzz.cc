// CHANGES.LST records from the input through the new name order on a small
// table: any oldRef and newRef, withdrawn records, chains, cycles and
// references beyond the table.
//
// Input: byte 1 the name count n (1-24), byte 2 the root's place, byte 3
// its spelling, byte 4 the place of a second root-named entry (none when
// it is 0 or the root's), byte 5 the shuffle of the table, byte 6 how many
// trailing records are not live (0-3), then n signed use counts (one byte
// each), then the change list.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/name_clearing.h"
#include "database/new_numbers.h"
#include "database/replacement_chains.h"
#include "editing/change_list.h"
#include "fuzz/support/name_bytes.h"
#include "fuzz/support/fuzz_run.h"
#include "layout/formats.h"
#include "store/virtual_array.h"

using namespace kinlex;
using namespace kinlex::fuzz;

namespace {

constexpr const char* kRootSpellings[] = {"Name", "NAME", "name", "nAmE"};

NameEntry entryAt(const RunState& state, int32_t index) {
  NameEntry e{};
  FUZZ_CHECK(fetchElement(state.tableHandle, index, &e) == 0);
  return e;
}

// The numbers the new files must carry, worked out name by name: chains
// walked one step at a time for at most n steps.
std::vector<int32_t> expectedNumbers(const std::vector<int32_t>& counts, const std::vector<bool>& rootNamed,
                                     const std::vector<std::pair<uint16_t, uint16_t>>& live) {
  const int32_t n = static_cast<int32_t>(counts.size()) - 1;
  std::vector<int32_t> own(counts.size(), 0);
  int32_t next = 2;
  for (int32_t k = 1; k <= n; ++k) {
    if (rootNamed[k]) {
      own[k] = 1;
    } else if (counts[k] > 0) {
      own[k] = next++;
    }
  }
  std::vector<int32_t> replacedBy(counts.size(), kNotReplaced);
  for (const auto& [oldRef, newRef] : live) {
    if (oldRef == 0 || oldRef > n || rootNamed[oldRef]) continue;
    replacedBy[oldRef] = newRef <= n ? newRef : 0;
  }
  std::vector<int32_t> result(counts.size(), 0);
  for (int32_t k = 1; k <= n; ++k) {
    int32_t r = k;
    int32_t steps = 0;
    while (r != 0 && replacedBy[r] != kNotReplaced && steps <= n) {
      r = replacedBy[r];
      ++steps;
    }
    result[k] = (r == 0 || steps > n) ? 0 : own[r];
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader input(data, size);
  const int32_t n = 1 + input.byte() % 24;
  const int32_t rootPlace = 1 + input.byte() % n;
  const char* rootSpelling = kRootSpellings[input.byte() % 4];
  int32_t secondRoot = input.byte() % (n + 1);
  if (secondRoot == rootPlace) secondRoot = 0;
  uint32_t shuffle = input.byte();
  const int notLive = input.byte() % 4;
  std::vector<int32_t> counts(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= n; ++k) counts[k] = static_cast<int8_t>(input.byte());
  const std::string changeBytes(input.rest());
  const int32_t records = static_cast<int32_t>(changeBytes.size() / kChangeRecordLength);
  const int32_t liveCount = records > notLive ? records - notLive : 0;
  std::vector<std::pair<uint16_t, uint16_t>> live;
  for (int32_t j = 0; j < liveCount; ++j) {
    const auto* record = reinterpret_cast<const uint8_t*>(changeBytes.data()) + j * kChangeRecordLength;
    live.emplace_back(readRef(record, 0), readRef(record, 2));
  }

  // Name k in file order; the table holds them shuffled, as the browser
  // leaves it.
  std::vector<NameEntry> names(static_cast<size_t>(n) + 1);
  std::vector<bool> rootNamed(static_cast<size_t>(n) + 1, false);
  for (int32_t k = 1; k <= n; ++k) {
    NameEntry& e = names[k];
    char text[16];
    std::snprintf(text, sizeof text, "N%02d", k);
    rootNamed[k] = k == rootPlace || k == secondRoot;
    setEntryName(e, k == rootPlace ? rootSpelling : k == secondRoot ? "NAME" : text);
    e.useCount = counts[k];
    e.oldNumber = k;
  }
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[i] = i + 1;
  for (int32_t i = n - 1; i > 0; --i) {
    shuffle = shuffle * 1103515245u + 12345u;
    std::swap(order[i], order[(shuffle >> 8) % static_cast<uint32_t>(i + 1)]);
  }

  FuzzRun run;
  RunState& state = run.state;
  createZeroedNameTable(state, n);
  for (int32_t i = 0; i < n; ++i) FUZZ_CHECK(storeElement(state.tableHandle, i + 1, &names[order[i]]) == 0);
  writeScratchFile(kChangeListFile, changeBytes);
  FUZZ_CHECK(run.run([&] { openChangeList(state); }));
  state.changeCount = liveCount;

  FUZZ_CHECK(run.run([&] { reorderNames(state); }));
  for (int32_t k = 1; k <= n; ++k) FUZZ_CHECK(sameEntry(entryAt(state, k), names[k]));

  FUZZ_CHECK(run.run([&] { assignNewNumbers(state); }));
  FUZZ_CHECK(!state.changeList.isOpen());
  const std::vector<int32_t> expected = expectedNumbers(counts, rootNamed, live);
  int32_t kept = 0;
  std::vector<NameEntry> numbered(static_cast<size_t>(n) + 1);
  for (int32_t k = 1; k <= n; ++k) {
    numbered[k] = entryAt(state, k);
    if (numbered[k].useCount > 0) ++kept;
  }
  FUZZ_CHECK(allZero(entryAt(state, 0)));
  const int32_t root = secondRoot != 0 && secondRoot < rootPlace ? secondRoot : rootPlace;
  for (int32_t k = 1; k <= n; ++k) {
    const NameEntry& e = numbered[k];
    FUZZ_CHECK(e.newNumber >= 0 && e.newNumber <= kept);
    FUZZ_CHECK(e.newNumber == expected[k]);
    FUZZ_CHECK(std::memcmp(e.name, names[k].name, kNameLength) == 0 && e.oldNumber == k);
    if (k == root) {  // the root keeps 1 and stays in use
      FUZZ_CHECK(e.newNumber == 1);
      FUZZ_CHECK(e.useCount == (counts[k] < 1 ? 1 : counts[k]));
    } else if (rootNamed[k]) {  // another root name: replaced by the root
      FUZZ_CHECK(e.newNumber == 1);
      FUZZ_CHECK(e.useCount == (counts[k] == 0 ? -1 : -std::abs(counts[k])));
    } else {
      FUZZ_CHECK(e.useCount == counts[k]);
    }
  }

  // Clearing keeps exactly the entries in use, in file order.
  FUZZ_CHECK(run.run([&] { clearUnusedNames(state); }));
  FUZZ_CHECK(state.keptNameCount == kept);
  int32_t index = 0;
  for (int32_t k = 1; k <= n; ++k) {
    if (numbered[k].useCount <= 0) continue;
    FUZZ_CHECK(sameEntry(entryAt(state, ++index), numbered[k]));
  }

  // The last alphabetizing: upper-case copies in plain byte order.
  if (kept == 0) return 0;
  FUZZ_CHECK(run.run([&] { alphabetizeKeptNames(state); }));
  std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
  for (int32_t i = 1; i <= kept; ++i) {
    const NameEntry e = entryAt(state, i);
    FUZZ_CHECK(e.oldNumber >= 1 && e.oldNumber <= n && !seen[e.oldNumber] && numbered[e.oldNumber].useCount > 0);
    seen[e.oldNumber] = true;
    NameEntry expectedEntry = numbered[e.oldNumber];
    for (int c = 0; c < kNameLength; ++c) {
      const char ch = expectedEntry.name[c];
      expectedEntry.upperName[c] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    FUZZ_CHECK(sameEntry(e, expectedEntry));
    if (i > 1) FUZZ_CHECK(std::memcmp(entryAt(state, i - 1).upperName, e.upperName, kNameLength) <= 0);
  }
  return 0;
}
