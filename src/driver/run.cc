#include "driver/run.h"

#include <chrono>

#include "database/counting.h"
#include "database/loaded_files.h"
#include "database/name_clearing.h"
#include "database/validation.h"
#include "driver/closing_screen.h"
#include "driver/dialogs.h"
#include "driver/run_report.h"
#include "driver/run_summary.h"
#include "editing/change_browser.h"
#include "editing/change_list.h"
#include "editing/dictionary.h"
#include "editing/name_browser.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/freed_memory.h"
#include "platform/key_codes.h"
#include "platform/program_exit.h"
#include "rebuild/originals_ahead.h"
#include "rebuild/originals_beside.h"
#include "rebuild/recovery.h"
#include "rebuild/replacement.h"
#include "rebuild/table_rebuild.h"
#include "rebuild/tree_links.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "screen/display_setup.h"
#include "store/virtual_array.h"
#include "table/name_loading.h"

namespace kinlex {

namespace {

void runStartupDialogs(RunState& state) {
  initRunState(state);
  if (showWarningScreen(state.palette.warningColours.foreground, state.palette.warningColours.background) !=
      kKeyF1)
    endRun();
  setRunPalette(state);
  textMode80();
  for (;;) {
    chooseDataLocation(state);
    if (chooseRules(state) == RulesChoice::Proceed) return;
  }
}

// The copies for the .ORG set made ahead of the replacement, for the life
// of the object: begun beside the run from the loading on, or else left to
// the name browser's idle time. The program never leaves run() but through
// exitProgram, which removes copies made ahead and unused; a test's run
// left by an exception (a crash thrown from the file layer) leaves no
// making running and no hook behind to reach records that are gone.
class CopiesAheadOfTheRun {
 public:
  explicit CopiesAheadOfTheRun(RunState& state) : state_(state) { startOriginalsBeside(state); }
  ~CopiesAheadOfTheRun() {
    takeBackOriginalsBeside(state_, true);
    state_.idleWork = nullptr;
    setExitCleanup(nullptr);
  }
  CopiesAheadOfTheRun(const CopiesAheadOfTheRun&) = delete;
  CopiesAheadOfTheRun& operator=(const CopiesAheadOfTheRun&) = delete;

  // The name browser opens: its idle time, once its own work is done, makes
  // the copies when they are not made beside.
  void browserOpens() {
    RunState& state = state_;
    state.idleWork = [&state](std::chrono::steady_clock::duration slice) { return makeOriginalsAhead(state, slice); };
  }
  void browserCloses() {
    state_.idleWork = nullptr;
    stopMakingOriginalsAhead(state_);
  }

 private:
  RunState& state_;
};

}  // namespace

void run(RunState& state) {
  DisplayInfo display;
  if (setupDisplay(display) != 0) exitProgram(kExitCouldNotStart);
  runStartupDialogs(state);

  showPhaseMessage(state, "Gathering information");
  noteLoadedFiles(state);
  checkDatabaseFiles(state);
  // The files as loaded are fingerprinted: their copies for the .ORG set
  // can be made from here, beside the rest of the run.
  CopiesAheadOfTheRun copiesAhead(state);
  loadNames(state);
  readRecordCounts(state);
  countAndAlphabetizeNames(state);

  applyDictionary(state);
  openChangeList(state);
  copiesAhead.browserOpens();
  runNameBrowser(state);
  copiesAhead.browserCloses();
  if (state.changeCount > 0) runChangeBrowser(state);

  // The rebuild writes from what was loaded: the files must still be that,
  // as a look beside the re-ordering and the new numbers tells before the
  // rewrites begin.
  beginLookAtLoadedFiles(state);
  // Back in file order, the new numbers, INDIV2.NEW and MARR2.NEW, the
  // unused names cleared, the kept ones alphabetized and linked.
  if (rebuildNameTable(state) == 1) {
    // A root entry was added: alphabetize once more and link again.
    alphabetizeKeptNames(state);
    buildTreeLinks(state);
  }
  // Once more after the rewrite, which took a while: the replacement must
  // not put aside files that changed while it ran. This look goes beside
  // the new name file, and the replacement waits for it.
  beginLookAtLoadedFiles(state);
  // The rebuild's phases have freed their work buffers; what they leave in
  // the heap goes back before the name file and the run's record, each a
  // long text in a large run, are made on top of the table.
  returnFreedMemory();
  writeNameFileAndReplace(state);
  // The name table is written and nothing reads it again: its memory goes
  // back before the run's record is composed.
  releaseAllArrays();
  recordRunInLog(state);

  showClosingScreen(state);
  std::string summary;
  for (const std::string& line : runSummaryLines(state)) summary += (summary.empty() ? "" : "\n") + line;
  setExitEpilogue(summary);
  endRun();
}

}  // namespace kinlex
