// Re-ordering the table into file order and giving every name its new number.
#include <cstdlib>
#include <string>
#include <vector>

#include "database/entry_placement.h"
#include "database/entry_text.h"
#include "database/identical_merges.h"
#include "database/new_numbers.h"
#include "database/replacement_chains.h"
#include "editing/change_list.h"
#include "layout/formats.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"
#include "table/name_key_request.h"

namespace kinlex {

namespace {

// For each place p, the entry that the sort on old numbers puts there, when
// the old numbers of entries 1..nameCount are each of 1..nameCount once: the
// sorted order is then the only one there is, and no comparison is needed.
// Empty otherwise (a number twice, or one outside the range), and the sort
// decides.
std::vector<int32_t> entriesByOldNumber(RunState& state) {
  const int32_t n = state.nameCount;
  if (n < 1 || arrayElementCount(state.tableHandle) <= n) return {};
  std::vector<int32_t> source(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= n; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    const int32_t old = workEntry.oldNumber;
    if (old < 1 || old > n || source[static_cast<size_t>(old)] != 0) return {};
    source[static_cast<size_t>(old)] = k;
  }
  return source;
}

}  // namespace

void reorderNames(RunState& state) {
  showPhaseMessage(state, "Re-ordering the names");
  // Identical names merge into the first of their group in the order the
  // browser showed; that order ends here.
  rememberIdenticalMerges(state);
  const std::vector<int32_t> source = entriesByOldNumber(state);
  if (!source.empty()) {
    placeEntries(state.tableHandle, source);
    return;
  }
  requestOldNumberKey(state.tableHandle, state.nameCount);
  const int16_t code = sortRange(arrayRequest);
  // Printed over the phase screen: nothing has been written yet.
  if (code < 0) reportSortFailure(code, false);
}

namespace {

// isRootName, asked only of names that can pass it: the root name begins
// with N or n, and most names do not.
bool rootNamed(const NameEntry& entry) { return (entry.name[0] == 'N' || entry.name[0] == 'n') && isRootName(entry); }

struct Numbering {
  std::vector<int32_t> ownNumber;  // newNumber given in file order, by old number
  std::vector<bool> rootNamed;     // entries that pass isRootName
};

// Numbers in file order: the root 1, every other used name the next number
// from 2 on, the rest 0. Root-named entries other than the root take 1 too
// and are marked (negative count) so that the clearing drops them.
Numbering numberNamesInFileOrder(RunState& state) {
  const int32_t n = state.nameCount;
  Numbering numbering{std::vector<int32_t>(static_cast<size_t>(n) + 1, 0),
                      std::vector<bool>(static_cast<size_t>(n) + 1, false)};
  int32_t nextNumber = 2;
  bool rootSeen = false;
  std::string rootText;
  for (int32_t k = 1; k <= n; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    const int32_t givenNumber = workEntry.newNumber;
    const int32_t givenCount = workEntry.useCount;
    if (rootNamed(workEntry)) {
      numbering.rootNamed[k] = true;
      workEntry.newNumber = 1;
      if (!rootSeen) {
        rootSeen = true;
        rootText = trimmedEntryName(workEntry);
        if (workEntry.useCount < 1) workEntry.useCount = 1;
      } else {
        ++state.summary.replaced;
        state.edits.replacements.push_back(
            NameEdit{trimmedEntryName(workEntry), std::abs(workEntry.useCount), rootText});
        workEntry.useCount = workEntry.useCount == 0 ? -1 : -std::abs(workEntry.useCount);
      }
    } else if (workEntry.useCount > 0) {
      if (nextNumber > kMaxNameNumber) {
        stopWithMessage("The names in use need more than 65,535 name numbers, which the name\n"
                        "references of INDIV2.DAT and MARR2.DAT cannot hold.\n\n"
                        "KINLEX has stopped; the database files are unchanged.");
      }
      workEntry.newNumber = nextNumber++;
    } else {
      workEntry.newNumber = 0;
    }
    numbering.ownNumber[k] = workEntry.newNumber;
    if (workEntry.newNumber != givenNumber || workEntry.useCount != givenCount)
      storeElement(state.tableHandle, k, &workEntry);
  }
  return numbering;
}

// The live change records as "replaced by" per old number, in file order
// (a later record for the same name wins, as when applied one by one).
std::vector<int32_t> readReplacements(RunState& state, const Numbering& numbering) {
  const int32_t n = state.nameCount;
  std::vector<int32_t> replacedBy(static_cast<size_t>(n) + 1, kNotReplaced);
  for (int32_t j = 1; j <= state.changeCount; ++j) {
    const ChangeRecord change = readChange(state, j);
    if (change.oldRef == 0 || change.oldRef > n) continue;  // withdrawn, or names nothing
    if (numbering.rootNamed[change.oldRef]) continue;       // the root name is never changed
    replacedBy[change.oldRef] = change.newRef <= n ? change.newRef : 0;
  }
  return replacedBy;
}

NameEdit nameEdit(RunState& state, int32_t k, int32_t replacement) {
  fetchElement(state.tableHandle, k, &workEntry);
  NameEdit edit{trimmedEntryName(workEntry), std::abs(workEntry.useCount), {}};
  if (replacement > 0) {
    fetchElement(state.tableHandle, replacement, &workEntry);
    edit.newText = trimmedEntryName(workEntry);
  }
  return edit;
}

}  // namespace

void assignNewNumbers(RunState& state) {
  showPhaseMessage(state, "Establishing the new order of names");
  state.summary = RunSummary{};
  state.edits.replacements.clear();
  state.edits.deletions.clear();
  state.edits.identicalMerges.clear();
  state.edits.droppedUnused.clear();
  // The counts move first, so that a kept name whose own count is 0 gets a
  // number when the names merging into it are used.
  const std::vector<bool> merging = moveMergedCounts(state);
  const Numbering numbering = numberNamesInFileOrder(state);
  std::vector<int32_t> replacedBy = readReplacements(state, numbering);
  for (const NameMerge& merge : state.identicalMerges) {
    if (merging[static_cast<size_t>(merge.merged)]) replacedBy[static_cast<size_t>(merge.merged)] = merge.kept;
  }
  const std::vector<int32_t> finalNumber = resolveReplacements(replacedBy, numbering.ownNumber);

  for (int32_t k = 1; k <= state.nameCount; ++k) {
    if (replacedBy[k] == kNotReplaced) {
      if (numbering.ownNumber[k] == 0) {
        ++state.summary.droppedUnused;
        state.edits.droppedUnused.push_back(nameEdit(state, k, 0).text);
      }
      continue;
    }
    if (merging[static_cast<size_t>(k)]) {
      ++state.summary.merged;
    } else if (replacedBy[k] == 0) {
      ++state.summary.deleted;
      state.edits.deletions.push_back(nameEdit(state, k, 0));
    } else {
      ++state.summary.replaced;
      state.edits.replacements.push_back(nameEdit(state, k, replacedBy[k]));
    }
    fetchElement(state.tableHandle, k, &workEntry);
    workEntry.newNumber = finalNumber[k];
    storeElement(state.tableHandle, k, &workEntry);
  }

  if (state.changeList.isOpen() && state.changeList.close() != 0) stopWithFileError(state.files->lastError());
}

}  // namespace kinlex
