#include "editing/name_status.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "editing/name_find.h"
#include "editing/status_line.h"
#include "layout/formats.h"
#include "platform/trim_right.h"
#include "run/name_entries.h"
#include "run/name_entry.h"
#include "store/array_slots.h"

namespace kinlex {
namespace {

NameEntry fetchEntry(RunState& state, int32_t index) {
  fetchElement(state.tableHandle, index, &workEntry);
  return workEntry;
}

std::string trimmedNameAt(RunState& state, int32_t index) { return trimRight(entryName(fetchEntry(state, index))); }

bool fatesMatchTable(const RunState& state, const NameBrowser& browser) {
  return browser.fates.changedTo.size() == static_cast<size_t>(state.nameCount) + 1;
}

// The table's entries where they lie in the store: the text and the fields
// a fate depends on. The browser runs on the table loadNames made, an
// array of nameCount + 1 entries, which the store always shows; a table it
// could not show would hold no entries here, as for findIdenticalMerges.
class TableEntries {
 public:
  explicit TableEntries(const RunState& state) {
    const int32_t n = state.nameCount > 0 ? state.nameCount : 0;
    if (readNameEntries(state.tableHandle, n, &view_)) count_ = n;
  }
  int32_t count() const { return count_; }
  // Whether the entry's 16-byte text is `text`.
  bool textIs(int32_t k, const char* text) const {
    return std::memcmp(view_.element(static_cast<uint32_t>(k)) + offsetof(NameEntry, name), text, kNameLength) == 0;
  }
  NameEntry entry(int32_t k) const {
    NameEntry e;
    std::memcpy(&e, view_.element(static_cast<uint32_t>(k)), sizeof e);
    return e;
  }

 private:
  ArrayReadView view_;
  int32_t count_ = 0;
};

// The first root-named entry in file order, as learnNameFates finds it.
int32_t findRootIndex(RunState& state) {
  const TableEntries table(state);
  int32_t rootIndex = 0;
  int32_t rootNumber = 0;
  for (int32_t k = 1; k <= table.count(); ++k) {
    const NameEntry entry = table.entry(k);
    if (!isRootName(entry)) continue;
    if (rootIndex == 0 || entry.oldNumber < rootNumber) {
      rootIndex = k;
      rootNumber = entry.oldNumber;
    }
  }
  return rootIndex;
}

// One entry's fate found by itself, as learnNameFates and
// findIdenticalMerges would find it with the same table and records: one
// walk over the table comparing texts, no memory by entry.
NameFate findFateAlone(RunState& state, const NameFates& fates, int32_t index) {
  const int32_t n = state.nameCount;
  NameFate fate;
  for (const ChangeRecord& change : fates.changes) {
    const AppliedChange applied = appliedChange(change, n);
    if (applied.entry != 0 && applied.entry == index) fate.changedTo = applied.changedTo;
  }
  std::vector<bool> changed;
  if (!fates.changes.empty()) {
    changed.assign(static_cast<size_t>(kMaxNameNumber) + 1, false);
    for (const ChangeRecord& change : fates.changes)
      if (change.oldRef != 0) changed[change.oldRef] = true;
  }
  auto takesPart = [&](const NameEntry& entry, int32_t k) {
    return takesPartInIdenticalGroup(entry, k, state.changesConverted, changed);
  };
  const TableEntries table(state);
  if (index < 1 || index > table.count()) return fate;
  const NameEntry self = table.entry(index);
  if (!takesPart(self, index)) return fate;
  uint16_t mergedHere = 0;
  for (int32_t k = 1; k <= table.count(); ++k) {
    if (k == index || !table.textIs(k, self.name)) continue;
    const NameEntry other = table.entry(k);
    if (!takesPart(other, k)) continue;
    if (k < index) {
      // An earlier one keeps the text: this one merges into the first.
      fate.mergesInto = static_cast<uint16_t>(k);
      return fate;
    }
    ++mergedHere;
    fate.mergedUses += std::abs(other.useCount);
  }
  fate.mergedHere = mergedHere;
  return fate;
}

}  // namespace

void beginNameFates(RunState& state, NameBrowser& browser) {
  NameFates& fates = browser.fates;
  fates = NameFates{};
  fates.changes.reserve(static_cast<size_t>(state.changeCount > 0 ? state.changeCount : 0));
  for (int32_t k = 1; k <= state.changeCount; ++k) fates.changes.push_back(readChange(state, k));
}

NameFate nameFateOf(RunState& state, const NameBrowser& browser, int32_t index) {
  const NameFates& fates = browser.fates;
  if (!fates.complete) return findFateAlone(state, fates, index);
  const auto at = static_cast<size_t>(index);
  return NameFate{fates.changedTo[at], fates.mergesInto[at], fates.mergedHere[at], fates.mergedUses[at]};
}

int32_t nameRootIndex(RunState& state, const NameBrowser& browser) {
  return browser.fates.complete ? browser.fates.rootIndex : findRootIndex(state);
}

std::string usesText(int32_t count) { return std::to_string(count) + (count == 1 ? " use" : " uses"); }

void learnNameFates(RunState& state, NameBrowser& browser) {
  const int32_t n = state.nameCount;
  const size_t size = static_cast<size_t>(n) + 1;
  NameFates& fates = browser.fates;
  fates.changedTo.assign(size, kUnchanged);
  fates.mergesInto.assign(size, 0);
  fates.mergedHere.assign(size, 0);
  fates.mergedUses.assign(size, 0);
  fates.rootIndex = 0;
  fates.complete = true;

  // The records hold table indices while the browser runs; a later record
  // for the same name is the one the rebuild applies.
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    const AppliedChange applied = appliedChange(readChange(state, k), n);
    if (applied.entry != 0) fates.changedTo[static_cast<size_t>(applied.entry)] = applied.changedTo;
  }
  for (const NameMerge& merge : findIdenticalMerges(state)) {
    const auto merged = static_cast<size_t>(merge.merged);
    const auto kept = static_cast<size_t>(merge.kept);
    fates.mergesInto[merged] = static_cast<uint16_t>(merge.kept);
    ++fates.mergedHere[kept];
    fates.mergedUses[kept] += std::abs(fetchEntry(state, merge.merged).useCount);
  }
  // The rebuild keeps the first root-named entry in file order as the root.
  fates.rootIndex = findRootIndex(state);
}

std::string nameStatusText(RunState& state, const NameBrowser& browser, int32_t index) {
  const NameEntry entry = fetchEntry(state, index);
  const int32_t count = std::abs(entry.useCount);
  const std::string head = trimRight(entryName(entry)) + ", " + usesText(count) + ": ";
  const NameFate fate = nameFateOf(state, browser, index);

  if (fate.changedTo > 0) return head + "to be replaced by " + trimmedNameAt(state, fate.changedTo);
  // A negative count without a record is cleared by the rebuild all the same.
  if (fate.changedTo == 0 || entry.useCount < 0) return head + "to be deleted";
  if (isRootName(entry)) {
    return head + (index == nameRootIndex(state, browser) ? "the root of the name file"
                                                          : "merges into the root of the name file");
  }
  if (fate.mergesInto > 0) return head + "merges with the " + trimmedNameAt(state, fate.mergesInto) + " above";
  if (fate.mergedHere > 0 && count + fate.mergedUses > 0) {
    const int32_t others = fate.mergedHere;
    return head + "kept; " + std::to_string(others) + (others == 1 ? " identical name" : " identical names") +
           " below merge" + (others == 1 ? "s" : "") + " into it";
  }
  if (count == 0) return head + "unused: dropped at the rebuild";
  return head + "kept";
}

void drawNameStatus(RunState& state, NameBrowser& browser) {
  if (browser.fates.complete && !fatesMatchTable(state, browser)) learnNameFates(state, browser);
  const int32_t index = browser.highlight.index;
  if (browser.find.active) {
    drawStatusRow(state, findRowText(browser));
  } else if (!browser.editReport.empty()) {
    drawStatusRow(state, browser.editReport);
  } else if (index >= 1 && index <= state.nameCount) {
    drawStatusRow(state, nameStatusText(state, browser, index));
  } else {
    drawStatusRow(state, "");
  }
}

Dependents dependentsOf(RunState& state, const NameBrowser& browser, int32_t index) {
  const NameFates& fates = browser.fates;
  const int32_t n = state.nameCount;
  // Only change records carry uses away for good. An identical entry that
  // merges into this one does not: once this one is marked, the group is
  // formed again from the entries left and keeps its uses.
  std::vector<int32_t> fromRecords;
  if (!fates.complete) {
    fromRecords.assign(static_cast<size_t>(n) + 1, kUnchanged);
    for (const ChangeRecord& change : fates.changes) {
      const AppliedChange applied = appliedChange(change, n);
      if (applied.entry != 0) fromRecords[static_cast<size_t>(applied.entry)] = applied.changedTo;
    }
  }
  const std::vector<int32_t>& changedTo = fates.complete ? fates.changedTo : fromRecords;
  auto next = [&](int32_t k) {
    const int32_t to = changedTo[static_cast<size_t>(k)];
    return to == kUnchanged ? 0 : to;
  };
  Dependents found;
  for (int32_t k = 1; k <= n; ++k) {
    if (k == index || next(k) == 0) continue;
    int32_t step = next(k);
    // A chain is at most n long; a longer walk is a cycle.
    for (int32_t walked = 0; step != 0 && step != index && walked < n; ++walked) step = next(step);
    if (step != index) continue;
    found.names += 1;
    found.uses += std::abs(fetchEntry(state, k).useCount);
  }
  return found;
}

}  // namespace kinlex
