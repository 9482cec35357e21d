// Re-ordering the table into file order and giving every name its new number.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "database/entry_placement.h"
#include "database/entry_text.h"
#include "database/identical_merges.h"
#include "database/new_numbers.h"
#include "database/replacement_chains.h"
#include "editing/change_list.h"
#include "layout/formats.h"
#include "run/end_run.h"
#include "run/name_entries.h"
#include "run/phase_message.h"
#include "store/array_slots.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"
#include "table/name_key_request.h"

namespace kinlex {

void reorderNames(RunState& state) {
  showPhaseMessage(state, "Re-ordering the names");
  const std::vector<int32_t> oldNumbers = oldNumbersOfEntries(state);
  // Identical names merge into the first of their group in the order the
  // browser showed; that order ends here.
  rememberIdenticalMerges(state, oldNumbers);
  std::vector<uint32_t> from = entriesByOldNumber(oldNumbers);
  if (!from.empty()) {
    placeEntriesFrom(state.tableHandle, from);
    return;
  }
  requestOldNumberKey(state.tableHandle, state.nameCount);
  const int16_t code = sortRange(arrayRequest);
  // Printed over the phase screen: nothing has been written yet.
  if (code < 0) reportSortFailure(code, false);
}

namespace {

// The fields of entries 1..nameCount that the numbering reads and writes,
// where they lie in the table. A table the store cannot show so holds no
// names to number (count() is then 0).
class NumberedEntries {
 public:
  explicit NumberedEntries(const RunState& state) {
    if (state.nameCount >= 1 && lookupNameEntries(state.tableHandle, state.nameCount, &view_))
      count_ = state.nameCount;
  }
  int32_t count() const { return count_; }
  // The entry's 16-byte text.
  const char* text(int32_t k) const { return entryText(at(k)); }
  int32_t useCount(int32_t k) const { return entryInt(at(k), offsetof(NameEntry, useCount)); }
  int32_t newNumber(int32_t k) const { return entryInt(at(k), offsetof(NameEntry, newNumber)); }
  void store(int32_t k, int32_t useCount, int32_t newNumber) {
    setEntryInt(at(k), offsetof(NameEntry, useCount), useCount);
    setEntryInt(at(k), offsetof(NameEntry, newNumber), newNumber);
  }

 private:
  uint8_t* at(int32_t k) const { return view_.element(static_cast<uint32_t>(k)); }

  ArrayView view_;
  int32_t count_ = 0;
};

struct Numbering {
  std::vector<int32_t> ownNumber;  // newNumber given in file order, by old number
  std::vector<bool> rootNamed;     // entries that pass isRootName
};

// Numbers in file order: the root 1, every other used name the next number
// from 2 on, the rest 0. Root-named entries other than the root take 1 too
// and are marked (negative count) so that the clearing drops them. Works
// on the use counts by old number (`counts`) and the roots found.
Numbering numberNamesInFileOrder(RunState& state, const NumberedEntries& entries, std::vector<bool> roots,
                                 std::vector<int32_t>& counts) {
  const int32_t n = entries.count();
  Numbering numbering{std::vector<int32_t>(static_cast<size_t>(n) + 1, 0), std::move(roots)};
  int32_t nextNumber = 2;
  bool rootSeen = false;
  std::string rootText;
  for (int32_t k = 1; k <= n; ++k) {
    int32_t& count = counts[static_cast<size_t>(k)];
    int32_t number = 0;
    if (numbering.rootNamed[static_cast<size_t>(k)]) {
      number = 1;
      if (!rootSeen) {
        rootSeen = true;
        rootText = trimmedName(entries.text(k));
        if (count < 1) count = 1;
      } else {
        ++state.summary.replaced;
        state.edits.replacements.push_back(NameEdit{trimmedName(entries.text(k)), std::abs(count), rootText});
        count = count == 0 ? -1 : -std::abs(count);
      }
    } else if (count > 0) {
      if (nextNumber > kMaxNameNumber) {
        stopWithMessage("The names in use need more than 65,535 name numbers, which the name\n"
                        "references of INDIV2.DAT and MARR2.DAT cannot hold.\n\n"
                        "KINLEX has stopped; the database files are unchanged.");
      }
      number = nextNumber++;
    }
    numbering.ownNumber[static_cast<size_t>(k)] = number;
  }
  return numbering;
}

// The live change records as "replaced by" per old number, in file order
// (a later record for the same name wins, as when applied one by one).
std::vector<int32_t> readReplacements(RunState& state, const Numbering& numbering) {
  const auto n = static_cast<int32_t>(numbering.ownNumber.size()) - 1;
  std::vector<int32_t> replacedBy(static_cast<size_t>(n) + 1, kNotReplaced);
  for (int32_t j = 1; j <= state.changeCount; ++j) {
    const AppliedChange applied = appliedChange(readChange(state, j), n);
    if (applied.entry == 0) continue;  // withdrawn, or names nothing
    const auto at = static_cast<size_t>(applied.entry);
    if (numbering.rootNamed[at]) continue;  // the root name is never changed
    replacedBy[at] = applied.changedTo;
  }
  return replacedBy;
}

}  // namespace

void assignNewNumbers(RunState& state) {
  showPhaseMessage(state, "Establishing the new order of names");
  state.summary = RunSummary{};
  state.edits.replacements.clear();
  state.edits.deletions.clear();
  state.edits.identicalMerges.clear();
  state.edits.droppedUnused.clear();
  // One pass over the table reads the counts and finds the root-named
  // entries; the numbering then works on those alone, and one more pass
  // reads the texts the record of the run needs and stores every entry's
  // count and number.
  NumberedEntries entries(state);
  const int32_t n = entries.count();
  std::vector<int32_t> counts(static_cast<size_t>(n) + 1, 0);
  std::vector<bool> roots(static_cast<size_t>(n) + 1, false);
  for (int32_t k = 1; k <= n; ++k) {
    counts[static_cast<size_t>(k)] = entries.useCount(k);
    roots[static_cast<size_t>(k)] = isRootName(entries.text(k));
  }
  // The counts move first, so that a kept name whose own count is 0 gets a
  // number when the names merging into it are used.
  const std::vector<bool> merging = moveMergedCounts(state, counts);
  Numbering numbering = numberNamesInFileOrder(state, entries, std::move(roots), counts);
  std::vector<int32_t> replacedBy = readReplacements(state, numbering);
  for (const NameMerge& merge : state.identicalMerges) {
    const auto merged = static_cast<size_t>(merge.merged);
    if (merge.merged >= 1 && merged < merging.size() && merging[merged]) replacedBy[merged] = merge.kept;
  }
  // Each name's own number, then for the replaced ones the number at the
  // end of their chain.
  std::vector<int32_t>& number = numbering.ownNumber;
  resolveReplacementsInPlace(replacedBy, number);

  // Had at its size once: left to grow, the list (13,682 texts at the
  // largest size) doubles its room as it fills, and old and new room held
  // together raise the run's peak memory.
  const auto dropped = [&replacedBy, &number](size_t at) { return replacedBy[at] == kNotReplaced && number[at] == 0; };
  size_t droppedTexts = 0;
  size_t droppedBytes = 0;
  for (int32_t k = 1; k <= n; ++k) {
    if (!dropped(static_cast<size_t>(k))) continue;
    ++droppedTexts;
    droppedBytes += trimmedNameLength(entries.text(k));
  }
  state.edits.droppedUnused.reserve(droppedTexts, droppedBytes);
  for (int32_t k = 1; k <= n; ++k) {
    const auto at = static_cast<size_t>(k);
    if (replacedBy[at] == kNotReplaced) {
      if (dropped(at)) {
        ++state.summary.droppedUnused;
        state.edits.droppedUnused.push_back(std::string_view(entries.text(k), trimmedNameLength(entries.text(k))));
      }
    } else {
      if (merging[at]) {
        ++state.summary.merged;
      } else if (replacedBy[at] == 0) {
        ++state.summary.deleted;
        state.edits.deletions.push_back(NameEdit{trimmedName(entries.text(k)), std::abs(counts[at]), {}});
      } else {
        ++state.summary.replaced;
        NameEdit edit{trimmedName(entries.text(k)), std::abs(counts[at]), {}};
        edit.newText = trimmedName(entries.text(replacedBy[at]));
        state.edits.replacements.push_back(std::move(edit));
      }
    }
    // The table still holds the counts it came with.
    if (counts[at] != entries.useCount(k) || number[at] != entries.newNumber(k))
      entries.store(k, counts[at], number[at]);
  }

  if (state.changeList.isOpen() && state.changeList.close() != 0) stopWithFileError(state.files->lastError());
}

}  // namespace kinlex
