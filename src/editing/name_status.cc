#include "editing/name_status.h"

#include <cstdlib>

#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "editing/name_find.h"
#include "editing/status_line.h"
#include "platform/trim_right.h"
#include "run/name_entry.h"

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

}  // namespace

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

  // The records hold table indices while the browser runs; a later record
  // for the same name is the one the rebuild applies.
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    const ChangeRecord change = readChange(state, k);
    if (change.oldRef == 0 || change.oldRef > n) continue;
    fates.changedTo[change.oldRef] = change.newRef <= n ? change.newRef : 0;
  }
  for (const NameMerge& merge : findIdenticalMerges(state)) {
    const auto merged = static_cast<size_t>(merge.merged);
    const auto kept = static_cast<size_t>(merge.kept);
    fates.mergesInto[merged] = static_cast<uint16_t>(merge.kept);
    ++fates.mergedHere[kept];
    fates.mergedUses[kept] += std::abs(fetchEntry(state, merge.merged).useCount);
  }
  // The rebuild keeps the first root-named entry in file order as the root.
  int32_t rootNumber = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const NameEntry entry = fetchEntry(state, k);
    if (!isRootName(entry)) continue;
    if (fates.rootIndex == 0 || entry.oldNumber < rootNumber) {
      fates.rootIndex = k;
      rootNumber = entry.oldNumber;
    }
  }
}

std::string nameStatusText(RunState& state, const NameBrowser& browser, int32_t index) {
  const NameEntry entry = fetchEntry(state, index);
  const int32_t count = std::abs(entry.useCount);
  const std::string head = trimRight(entryName(entry)) + ", " + usesText(count) + ": ";
  const NameFates& fates = browser.fates;
  const auto at = static_cast<size_t>(index);

  if (fates.changedTo[at] > 0) return head + "to be replaced by " + trimmedNameAt(state, fates.changedTo[at]);
  // A negative count without a record is cleared by the rebuild all the same.
  if (fates.changedTo[at] == 0 || entry.useCount < 0) return head + "to be deleted";
  if (isRootName(entry)) {
    return head + (index == fates.rootIndex ? "the root of the name file" : "merges into the root of the name file");
  }
  if (fates.mergesInto[at] > 0) return head + "merges with the " + trimmedNameAt(state, fates.mergesInto[at]) + " above";
  if (fates.mergedHere[at] > 0 && count + fates.mergedUses[at] > 0) {
    const int32_t others = fates.mergedHere[at];
    return head + "kept; " + std::to_string(others) + (others == 1 ? " identical name" : " identical names") +
           " below merge" + (others == 1 ? "s" : "") + " into it";
  }
  if (count == 0) return head + "unused: dropped at the rebuild";
  return head + "kept";
}

void drawNameStatus(RunState& state, NameBrowser& browser) {
  if (!fatesMatchTable(state, browser)) learnNameFates(state, browser);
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
  auto next = [&](int32_t k) {
    const int32_t to = fates.changedTo[static_cast<size_t>(k)];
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
