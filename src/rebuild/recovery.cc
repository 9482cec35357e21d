// Finishing or undoing a replacement that was interrupted (a kill, a power
// failure). The replacement records its plan in KINLEX.JNL before the first
// rename and deletes it when done, and every step is a single delete or
// rename, so each database file stands Untouched, Half or Done (or, after a
// rename made as link and unlink, under both names). Where a set stands is
// told by which of its names exist (and whether two of them are one file),
// never by comparing bytes. The rule:
//   - a rename was made and every new file is whole: finish, all new;
//   - no rename was made, or a new file is not whole: undo, all original.
// A replacement that makes the first originals renames their copies
// (NAME2.ORT, ...) to NAME2.ORG, ... before any set; they count as new files
// that must be whole, go forward when the replacement is finished and are
// removed when it is undone (sets first, then the copies).
// Both directions only ever move a set one step further the same way, so a
// recovery that is itself interrupted is simply run again.
#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rebuild/database_sets.h"
#include "rebuild/file_plan.h"
#include "rebuild/journal.h"
#include "rebuild/original_set.h"
#include "rebuild/recovery.h"
#include "rebuild/report_screen.h"
#include "rebuild/restore.h"
#include "rebuild/signal_hold.h"
#include "run/end_run.h"
#include "run/run_state.h"

namespace kinlex {
namespace {

constexpr const char* kHandCheck =
    "Nothing has been changed.  Compare NAME2, INDIV2 and MARR2 (.DAT, .NEW, .OLD)\n"
    "by hand or restore a backup, then delete KINLEX.JNL.\n"
    "KINLEX has stopped.";

[[noreturn]] void stopUnreadableJournal(const std::string& why) {
  stopWithMessage(why +
                  "\n\nKINLEX found the journal of an interrupted replacement of the database files\n"
                  "but cannot read it, so it cannot tell the original files from the new ones.\n" +
                  kHandCheck);
}

// A left-over draft means the journal was never complete: nothing was renamed.
// Only a plain file is the program's draft: a link or anything else under
// its name is refused, not removed.
void removeStaleDraft(FileSystem& fs, const std::string& dataPath) {
  const std::string draft = dataPath + kJournalDraftFile;
  std::unique_ptr<FileHandle> file = fs.open(draft, OpenMode::ReadOwn);
  if (!file) {
    if (fs.lastError().code == ENOENT) return;
    stopWithMessage(fs.lastError().describe() +
                    "\n\nKINLEX keeps a file of its own under this name.  Nothing has been changed;\n"
                    "remove what is there or move it elsewhere, then start KINLEX again.\nKINLEX has stopped.");
  }
  file->close();
  if (fs.deleteFile(draft) != 0)
    showReportAndWait(fs.lastError().describe() +
                      "\n\nThe file is left over from an interrupted run and can be deleted by hand.");
}

// Whether every new file has the length the journal recorded: the .NEW file
// while it waits, the .DAT file once it took its place.
bool newFilesWhole(FileSystem& fs, const std::string& dataPath, const ReplacementJournal& journal,
                   const std::array<SetState, kDatabaseSetCount>& states) {
  bool whole = true;
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    const bool inPlace = states[i] == SetState::Done || states[i] == SetState::BothNames;
    const char* name = inPlace ? kDatabaseSets[i].current : kDatabaseSets[i].fresh;
    const int64_t size = fileSize(fs, dataPath + name);
    if (size < 0) stopWithMessage(fs.lastError().describe() + "\n\n" + kHandCheck);
    if (size != journal.newFileSizes[i]) whole = false;
  }
  return whole;
}

// Copies for the first originals without a journal were never renamed:
// a replacement stopped before its journal was complete left them.
void removeStaleOriginalDrafts(FileSystem& fs, const std::string& dataPath) {
  const std::string trouble = removeOriginalDrafts(fs, dataPath);
  if (!trouble.empty())
    showReportAndWait(trouble + "\nThe file is left over from an interrupted run and can be deleted by hand.");
}

// Whether every copy for the first originals has the length the journal
// recorded, under whichever name it has.
bool originalCopiesWhole(FileSystem& fs, const std::string& dataPath, const ReplacementJournal& journal,
                         const std::array<OriginalState, kDatabaseSetCount>& states) {
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    if (states[i] == OriginalState::Gone) return false;
    const char* name = states[i] == OriginalState::Draft ? kOriginalNames[i].draft : kOriginalNames[i].kept;
    const int64_t size = fileSize(fs, dataPath + name);
    if (size < 0) stopWithMessage(fs.lastError().describe() + "\n\n" + kHandCheck);
    if (size != journal.originalSizes[i]) return false;
  }
  return true;
}

}  // namespace

void recoverInterruptedReplacement(RunState& state) {
  FileSystem& fs = *state.files;
  const std::string& dir = state.dataPath;
  // The journal of a restore holds a plan of its own.
  if (journalHoldsFilePlan(fs, dir)) {
    recoverInterruptedRestore(state);
    removeStaleDraft(fs, dir);
    return;
  }
  ReplacementJournal journal;
  switch (readJournal(fs, dir, &journal)) {
    case JournalRead::Absent:
      removeStaleDraft(fs, dir);
      if (removeRestoreLeftovers(fs, dir) != 0)
        showReportAndWait(fs.lastError().describe() +
                          "\n\nThe file is left over from an interrupted restore and can be deleted by hand.");
      removeStaleOriginalDrafts(fs, dir);
      return;
    case JournalRead::Unreadable:
      stopUnreadableJournal(fs.lastError().describe());
    case JournalRead::Damaged:
      stopUnreadableJournal("The file " + dir + kJournalFile + " is damaged.");
    case JournalRead::Read:
      break;
  }

  std::array<SetState, kDatabaseSetCount> states{};
  bool anyMoved = false;
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    states[i] = inspectSet(fs, dir, kDatabaseSets[i]);
    if (states[i] == SetState::Unreadable) stopWithMessage(fs.lastError().describe() + "\n\n" + kHandCheck);
    if (states[i] == SetState::Unknown) {
      std::string listing;
      for (const DatabaseSet& set : kDatabaseSets) listing += describeSetFiles(fs, dir, set) + "\n";
      stopWithMessage(
          "KINLEX.JNL tells that a replacement of the database files was interrupted,\n"
          "but the files are not as the replacement leaves them:\n" +
          listing + kHandCheck);
    }
    if (states[i] != SetState::Untouched) anyMoved = true;
  }
  std::array<OriginalState, kDatabaseSetCount> originals{};
  if (journal.makesOriginals) {
    for (int i = 0; i < kDatabaseSetCount; ++i) {
      originals[i] = inspectOriginal(fs, dir, kOriginalNames[i], journal.originalDevices[i],
                                     journal.originalInodes[i]);
      if (originals[i] == OriginalState::Unreadable)
        stopWithMessage(fs.lastError().describe() + "\n\n" + kHandCheck);
      if (originals[i] == OriginalState::Unknown)
        stopWithMessage(std::string("KINLEX.JNL tells that a replacement of the database files was interrupted,\n"
                                    "but ") +
                        kOriginalNames[i].kept + " is not the copy it made beside " + kOriginalNames[i].draft +
                        ",\nwhich the replacement never leaves.\n" + kHandCheck);
    }
  }
  const bool finish = anyMoved && newFilesWhole(fs, dir, journal, states) &&
                      (!journal.makesOriginals || originalCopiesWhole(fs, dir, journal, originals));
  if (!finish) {
    // A set under both names can only go forward: its .DAT may hold the
    // original bytes or the new ones.
    for (int i = 0; i < kDatabaseSetCount; ++i)
      if (states[i] == SetState::BothNames)
        stopWithMessage(
            std::string("KINLEX.JNL tells that a replacement of the database files was interrupted.\n") +
            kDatabaseSets[i].current + " and " + kDatabaseSets[i].fresh +
            " are one file under two names, and a new file is not whole,\nso the replacement can neither be "
            "finished nor undone safely.\n\n" +
            kHandCheck);
  }

  TerminationSignalHold hold;
  FileError failure;
  std::vector<FileMove> renamed;
  bool failed = false;
  if (finish) {
    for (int i = 0; i < kDatabaseSetCount && !failed && journal.makesOriginals; ++i)
      failed = keepOriginal(fs, dir, kOriginalNames[i], originals[i], &renamed, &failure) != 0;
    for (int i = 0; i < kDatabaseSetCount && !failed; ++i)
      failed = completeSet(fs, dir, kDatabaseSets[i], states[i], &renamed, &failure) != 0;
  } else {
    for (int i = kDatabaseSetCount - 1; i >= 0 && !failed; --i)
      failed = undoSet(fs, dir, kDatabaseSets[i], states[i], &failure) != 0;
    // The sets are back on the disk before the copies go.
    if (!failed && journal.makesOriginals && fs.syncDirectory(dir) != 0) {
      failure = fs.lastError();
      failed = true;
    }
    for (int i = kDatabaseSetCount - 1; i >= 0 && !failed && journal.makesOriginals; --i)
      failed = dropOriginal(fs, dir, kOriginalNames[i], originals[i], &failure) != 0;
  }
  // The renames must be on the disk before the journal goes.
  if (!failed && (fs.syncDirectory(dir) != 0 || removeJournal(fs, dir) != 0)) {
    failure = fs.lastError();
    failed = true;
  }
  hold.release();
  if (failed)
    stopWithMessage(failure.describe() + "\n\nAn interrupted replacement of the database files could not be " +
                    (finish ? "completed" : "undone") +
                    ".\nKINLEX.JNL is kept, so the next start of KINLEX tries again.\nKINLEX has stopped.");
  removeStaleDraft(fs, dir);

  if (finish)
    showReportAndWait(
        std::string("An interrupted replacement of the database files was completed.\n\n"
                    "NAME2.DAT, INDIV2.DAT and MARR2.DAT now hold the rebuilt files; the files the\n"
                    "run started from are kept as NAME2.OLD, INDIV2.OLD and MARR2.OLD") +
        (journal.makesOriginals ? ",\nand for good as NAME2.ORG, INDIV2.ORG and MARR2.ORG." : "."));
  else
    showReportAndWait(
        "An interrupted replacement of the database files was undone;\n"
        "the original files are back.\n\n"
        "The new files NAME2.NEW, INDIV2.NEW and MARR2.NEW are kept for inspection.");
}

}  // namespace kinlex
