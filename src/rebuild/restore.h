// Going back to kept files. The restore of the .OLD set swaps NAME2.DAT,
// INDIV2.DAT and MARR2.DAT with NAME2.OLD, INDIV2.OLD and MARR2.OLD, so a
// second restore swaps them back; the restore of the originals copies
// NAME2.ORG, INDIV2.ORG and MARR2.ORG into place (the .ORG set stays as it
// is) and keeps the files it replaces as the .OLD set. Both refuse, with
// nothing changed, when a set they need is incomplete or the set to be put
// in place is one the integrity check calls damaged. Both are plans of
// renames recorded in KINLEX.JNL before the first (src/rebuild/file_plan.h):
// a failure undoes what was done, and an interruption is finished at the
// next start.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "rebuild/file_plan.h"
#include "run/run_state.h"

namespace kinlex {

enum class RestoreKind { PreviousSet, OriginalSet };

// The names of one of the three files in each role.
struct RestoreNames {
  const char* current;   // NAME2.DAT
  const char* previous;  // NAME2.OLD
  const char* original;  // NAME2.ORG
  const char* swapped;   // NAME2.SWP: the current file on its way to .OLD
  const char* copy;      // NAME2.RST: the copy of the original on its way to .DAT
  const char* doomed;    // NAME2.DEL: the earlier .OLD, deleted once the rest is in place
};

constexpr std::array<RestoreNames, 3> kRestoreNames = {{
    {"NAME2.DAT", "NAME2.OLD", "NAME2.ORG", "NAME2.SWP", "NAME2.RST", "NAME2.DEL"},
    {"INDIV2.DAT", "INDIV2.OLD", "INDIV2.ORG", "INDIV2.SWP", "INDIV2.RST", "INDIV2.DEL"},
    {"MARR2.DAT", "MARR2.OLD", "MARR2.ORG", "MARR2.SWP", "MARR2.RST", "MARR2.DEL"},
}};

// Made by the swap once every .OLD file is in place as .DAT, so that the
// moment before the swap and the one after it leave different names.
constexpr const char* kSwapMarkerFile = "KINLEX.JNS";

// The plans. The swap: every .DAT to .SWP, every .OLD to .DAT, the marker,
// every .SWP to .OLD. The originals: every .OLD there is to .DEL, every .DAT
// to .OLD (those without an .OLD first), every .RST to .DAT, every .DEL
// deleted; in an order that keeps the plan sound for any .OLD files there.
FilePlan swapPlan();
FilePlan originalsPlan(const std::array<bool, 3>& previousPresent);

// Whether a plan read from a journal is one that a restore makes (the swap,
// or the originals' plan for some set of .OLD files present): the start-up
// recovery carries out no other, so a journal can never make it rename or
// delete any other file, the .ORG set least of all.
bool isRestorePlan(const FilePlan& plan);

// "restore of the .OLD set", "restore of the originals (.ORG set)".
std::string restorePurpose(RestoreKind kind);

struct RestoreOutcome {
  enum Status { Done, Refused, Failed } status = Failed;
  std::string message;  // lines for the user
  std::string logLine;  // for KINLEX.LOG (without time and directory)
};

// Why the three files `files` (NAME2, INDIV2, MARR2 under the names of one
// role) in hostDirectory cannot be put in place, "" when they can: the
// integrity check's verdict, given by the caller, since the checker lives in
// a layer above this one.
using SetCheck = std::function<std::string(const std::string& hostDirectory, const std::array<std::string, 3>& files)>;

// The restore in the directory dataPath (DOS form, ending in "\"; the set
// check reads it as hostDirectory). Holds termination signals while the
// files are renamed.
RestoreOutcome restoreDatabase(FileSystem& fs, const std::string& dataPath, const std::string& hostDirectory,
                               RestoreKind kind, const SetCheck& checkSet);

// The start-up side: KINLEX.JNL holds a plan of a restore; it is taken to
// its end, the user is told, and the run goes on. Names in a state the plan
// never leaves end the run with a message and nothing changed.
void recoverInterruptedRestore(RunState& state);

// After a plan's last step: the journal goes, then the marker. "" when both
// went, else what failed (a journal still there is finished at the next
// start, which removes the marker too).
std::string tidyAfterRestorePlan(FileSystem& fs, const std::string& dataPath);

// The line for KINLEX.LOG: "TIME KINLEX PURPOSE in DIRECTORY: RESULT".
std::string restoreLogLine(const std::string& timestamp, const std::string& directory, const std::string& purpose,
                           const std::string& result);

// Files a restore leaves only when it was stopped before its journal was
// complete (the marker, the copies of the originals): removed. 0, or -1
// with fs.lastError().
int removeRestoreLeftovers(FileSystem& fs, const std::string& dataPath);

}  // namespace kinlex
