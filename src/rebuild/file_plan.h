// A plan of single-name changes in the database directory (renames, an
// empty marker file made, deletions), recorded in the journal KINLEX.JNL
// before the first change, so that an interruption anywhere can be taken to
// the plan's end at the next start. Every step changes which of the plan's
// names exist, and a plan is only run when no two of its moments leave the
// same names: the names present then tell how far it got, and nothing is
// judged by what the files hold.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "rebuild/journal.h"

namespace kinlex {

struct PlanStep {
  enum class Kind { Rename, Create, Delete };
  Kind kind = Kind::Rename;
  std::string name;     // a bare file name in the directory ("NAME2.DAT")
  std::string newName;  // Rename only
};

struct FilePlan {
  std::string purpose;  // what the plan does, one line for the messages
  std::vector<PlanStep> steps;
};

// The names the plan knows and which of them exist at each moment: moment 0
// before the first step; a rename has two moments (the new name made, as a
// rename by link and unlink leaves it, and the old one gone), a creation and
// a deletion one each. The names present at moment 0 follow from the steps:
// a name first renamed or deleted is there, one first made is not.
std::vector<std::set<std::string>> planMoments(const FilePlan& plan);
// Every name the plan renames, makes or deletes, once.
std::set<std::string> planNames(const FilePlan& plan);
// Whether no two moments leave the same names and every step can be made
// from the names before it (a name renamed or deleted exists, a new name does
// not).
bool planIsSound(const FilePlan& plan);

std::string encodeFilePlan(const FilePlan& plan);
// False when the text is not a whole, undamaged plan journal.
bool decodeFilePlan(const std::string& text, FilePlan* plan);
// Whether journal text is a plan journal (its first line), damaged or not.
bool isFilePlanText(const std::string& text);

// Writes the plan as KINLEX.JNL (through the draft KINLEX.JNT), forced to
// disk. 0, or -1 with fs.lastError().
int writePlanJournal(FileSystem& fs, const std::string& dataPath, const FilePlan& plan);
// Absent, Read, Unreadable (fs.lastError()) or Damaged; a journal of
// another kind reads as Damaged.
JournalRead readPlanJournal(FileSystem& fs, const std::string& dataPath, FilePlan* plan);
// Whether KINLEX.JNL exists and is a plan journal; false when it cannot be read.
bool journalHoldsFilePlan(FileSystem& fs, const std::string& dataPath);

// The moment the directory is at: its index, or -1 when the names present
// match no moment (or a query failed).
int findMoment(FileSystem& fs, const std::string& dataPath, const FilePlan& plan);

// The moment after the last rename or creation: from there on only
// deletions are left, and nothing is undone.
int lastUndoableMoment(const FilePlan& plan);

// Makes the steps from moment `from` to the end, forcing the directory to
// disk after each. A moment in the middle of a rename (both names there,
// one file) is finished by removing the old name. 0; or -1 with *failure,
// *reached then telling the moment the directory is at.
int runPlanFrom(FileSystem& fs, const std::string& dataPath, const FilePlan& plan, int from, int* reached,
                FileError* failure);
// Takes the directory from moment `at` back to moment 0: renames reversed,
// a made marker removed, each forced to disk. Not past a deletion (the
// plans put them last, where nothing is undone). 0, or -1 with *failure.
int undoPlanFrom(FileSystem& fs, const std::string& dataPath, const FilePlan& plan, int at, FileError* failure);

}  // namespace kinlex
