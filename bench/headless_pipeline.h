// The phases of a whole run in the driver's order, headless, with the two
// browsers replaced by scripted edits (and without the run's log, whose
// date and time would differ between any two runs). The pipeline benchmark times it; the
// byte-identity runner (bench/identity) runs it once on a directory so that
// two builds of the program can be compared on the files they write.
// Uses only the phases' own headers, no benchmark library.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "database/counting.h"
#include "database/loaded_files.h"
#include "database/name_clearing.h"
#include "database/new_numbers.h"
// A tree whose phases run work beside each other runs
// them as its driver does; the byte-identity runner builds this header
// against older trees too, which run them in turn.
#if __has_include("rebuild/table_rebuild.h")
#define KINLEX_PIPELINE_BESIDE 1
#include "rebuild/table_rebuild.h"
#else
#define KINLEX_PIPELINE_BESIDE 0
#include "database/rewrite.h"
#include "table/alphabetize.h"
#endif
#include "database/validation.h"
#include "editing/change_list.h"
#include "editing/dictionary.h"
#include "rebuild/replacement.h"
#include "rebuild/tree_links.h"
#include "run/run_state.h"
#include "store/virtual_array.h"
#include "table/name_loading.h"
// A tree that does file work beside the run (the copies for the .ORG set,
// the looks at the loaded files) begins it where its driver does; older
// trees make the copies in the replacement and look in turn.
#if __has_include("rebuild/originals_beside.h")
#define KINLEX_FILE_WORK_BESIDE 1
#include "rebuild/originals_beside.h"
#else
#define KINLEX_FILE_WORK_BESIDE 0
#endif

namespace kinlex::bench {

// A replacement or deletion as the name browser makes it: the change record
// with table indices, then the mark (the use count made negative).
inline void markChange(RunState& state, int32_t index, int32_t replacement) {
  ++state.changeCount;
  writeChange(state, state.changeCount, static_cast<uint16_t>(index), static_cast<uint16_t>(replacement));
  fetchElement(state.tableHandle, index, &workEntry);
  workEntry.useCount = -std::abs(workEntry.useCount);
  storeElement(state.tableHandle, index, &workEntry);
}

inline bool editable(RunState& state, int32_t index) {
  NameEntry e{};
  fetchElement(state.tableHandle, index, &e);
  return e.useCount > 0 && !isRootName(e);
}

// `edits` changes spread evenly over the alphabetized table: a used name
// replaced by its right neighbour (used as well, so it survives the
// rebuild), every third one deleted instead. Neither is the root name. The
// same database always gives the same changes.
inline void scriptedEdits(RunState& state, int32_t edits) {
  if (edits <= 0 || state.nameCount < 3) return;
  const int32_t step = (state.nameCount - 2) / edits;
  if (step < 2) return;
  for (int32_t k = 0; k < edits; ++k) {
    int32_t index = 1 + k * step;
    const int32_t limit = index + step - 1;
    while (index < limit && !(editable(state, index) && editable(state, index + 1))) ++index;
    if (index >= limit) continue;
    markChange(state, index, k % 3 == 2 ? 0 : index + 1);
  }
}

// Runs the phases; `phase(name, fn)` runs each one (and may time it).
template <typename PhaseRunner>
void runPhases(RunState& state, int32_t edits, PhaseRunner&& phase) {
  phase("01_noteLoadedFiles", [&] { noteLoadedFiles(state); });
  phase("02_checkDatabaseFiles", [&] { checkDatabaseFiles(state); });
#if KINLEX_FILE_WORK_BESIDE
  // Without a file system beside (state.filesBeside unset) nothing begins,
  // and the replacement makes the copies, as the browser's idle time would
  // have had no time to.
  startOriginalsBeside(state);
#endif
  phase("03_loadNames", [&] { loadNames(state); });
  phase("04_readRecordCounts", [&] { readRecordCounts(state); });
#if KINLEX_PIPELINE_BESIDE
  phase("05_countAndAlphabetizeNames", [&] { countAndAlphabetizeNames(state); });
#else
  phase("05_countIndividualNames", [&] { countIndividualNames(state); });
  phase("06_countMarriageNames", [&] { countMarriageNames(state); });
  phase("07_alphabetizeNames", [&] { alphabetizeNames(state); });
#endif
  phase("08_applyDictionary", [&] { applyDictionary(state); });
  phase("09_openChangeList", [&] { openChangeList(state); });
  if (edits > 0) {
    phase("10_scriptedEdits", [&] { scriptedEdits(state, edits); });
    phase("11_convertChangeList", [&] { convertChangeList(state); });
  }
  // The rebuild writes from what was loaded: the files must still be that.
#if KINLEX_FILE_WORK_BESIDE
  // Ended by the rewrites, as in the driver.
  phase("12_beginLookAtLoadedFiles", [&] { beginLookAtLoadedFiles(state); });
#else
  phase("12_checkLoadedFilesUnchanged", [&] { checkLoadedFilesUnchanged(state); });
#endif
  phase("13_reorderNames", [&] { reorderNames(state); });
  phase("14_assignNewNumbers", [&] { assignNewNumbers(state); });
  int linked = 0;
#if KINLEX_PIPELINE_BESIDE
  phase("15_rewriteSortAndLink", [&] { linked = rewriteSortAndLink(state); });
#else
  phase("15_rewriteIndividuals", [&] { rewriteIndividuals(state); });
  phase("16_rewriteMarriages", [&] { rewriteMarriages(state); });
  phase("17_clearUnusedNames", [&] { clearUnusedNames(state); });
  phase("18_alphabetizeKeptNames", [&] { alphabetizeKeptNames(state); });
  phase("19_buildTreeLinks", [&] { linked = buildTreeLinks(state); });
#endif
  if (linked == 1) {
    phase("18_alphabetizeKeptNames", [&] { alphabetizeKeptNames(state); });
    phase("19_buildTreeLinks", [&] { buildTreeLinks(state); });
  }
  // Once more after the rewrite, as the program does before the replacement.
#if KINLEX_FILE_WORK_BESIDE
  // Ended by the replacement once the name file is written.
  phase("20_beginLookAtLoadedFiles", [&] { beginLookAtLoadedFiles(state); });
#else
  phase("20_checkLoadedFilesUnchanged", [&] { checkLoadedFilesUnchanged(state); });
#endif
  phase("21_writeNameFileAndReplace", [&] { writeNameFileAndReplace(state); });
}

}  // namespace kinlex::bench
