// Finishing a restore that was interrupted (a kill, a power failure): the
// journal holds its plan, the names present tell how far it got, and it is
// taken to its end. A recovery that is itself interrupted is run again.
#include <string>

#include "platform/local_time.h"
#include "rebuild/file_plan.h"
#include "rebuild/report_screen.h"
#include "rebuild/restore.h"
#include "rebuild/run_log.h"
#include "rebuild/signal_hold.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

// Ends each stop made before runPlanFrom is called. The failure after it has an ending of its own,
// as steps of the plan may have run by then.
constexpr const char* kHandCheck =
    "Nothing has been changed.  Compare NAME2, INDIV2 and MARR2 (.DAT, .OLD, .ORG,\n"
    ".SWP, .RST, .DEL) by hand or restore a backup, then delete KINLEX.JNL.\n"
    "KINLEX has stopped.";

std::string listing(FileSystem& fs, const std::string& dataPath, const FilePlan& plan) {
  std::string text;
  for (const std::string& name : planNames(plan))
    text += name + (fs.fileExists(dataPath + name) ? " present" : " missing") + "\n";
  return text;
}

}  // namespace

void recoverInterruptedRestore(RunState& state) {
  FileSystem& fs = *state.files;
  const std::string& dir = state.dataPath;
  FilePlan plan;
  // Absent returns and Read goes on; stopWithMessage does not return, so the two cases between
  // need no break.
  switch (readPlanJournal(fs, dir, &plan)) {
    case JournalRead::Absent:
      return;
    case JournalRead::Unreadable:
      stopWithMessage(fs.lastError().describe() + "\n\nKINLEX found the journal of an interrupted restore but " +
                     "cannot read it.\n" + kHandCheck);
    case JournalRead::Damaged:
      stopWithMessage("The file " + dir + kJournalFile + " is damaged.\n\n" + kHandCheck);
    case JournalRead::Read:
      break;
  }
  // A journal can read well and still hold some other plan, so this is checked before a moment is
  // looked for or a step is run.
  if (!isRestorePlan(plan))
    stopWithMessage("The file " + dir + kJournalFile + " holds a plan that no restore of KINLEX makes.\n\n" +
                    kHandCheck);
  const int at = findMoment(fs, dir, plan);
  // A negative result means that the names present fit no moment of the plan, so there is no step
  // to go on from.
  if (at < 0)
    stopWithMessage("KINLEX.JNL tells that a " + plan.purpose +
                   " was interrupted,\nbut the files are not as it leaves them:\n" + listing(fs, dir, plan) +
                   kHandCheck);

  TerminationSignalHold hold;
  int reached = at;
  FileError failure;
  if (runPlanFrom(fs, dir, plan, at, &reached, &failure) != 0) {
    // stopWithMessage waits for a key, and a signal still held would not end the program during
    // that wait.
    hold.release();
    stopWithMessage(failure.describe() + "\n\nAn interrupted " + plan.purpose +
                   " could not be completed.\nKINLEX.JNL is kept, so the next start of KINLEX tries again.\n"
                   "KINLEX has stopped.");
  }
  std::string trouble = tidyAfterRestorePlan(fs, dir);
  hold.release();
  // A line feed in a directory name would split the log entry in two; logPath writes it as \012.
  const std::string directory = logPath(fs.hostPath(dir));
  // The plan is complete by now, so a failed log entry adds its error to the report instead of
  // stopping the run.
  if (appendToRunLog(fs, dir,
                     restoreLogLine(localTimestamp(), directory, plan.purpose, "interrupted, completed at the start")) != 0)
    trouble += (trouble.empty() ? "" : "\n") + fs.lastError().describe();
  showReportAndWait("An interrupted " + plan.purpose + " was completed." +
                    (trouble.empty() ? "" : "\n\n" + trouble + "\nThe next start of KINLEX tidies up."));
}

}  // namespace kinlex
