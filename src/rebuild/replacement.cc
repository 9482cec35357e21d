#include "rebuild/replacement.h"

#include <memory>
#include <string>
#include <vector>

#include "database/loaded_files.h"
#include "database/new_files.h"
#include "editing/change_list.h"
#include "layout/formats.h"
#include "platform/files.h"
#include "rebuild/database_sets.h"
#include "rebuild/name_file.h"
#include "rebuild/original_set.h"
#include "rebuild/originals_ahead.h"
#include "rebuild/report_screen.h"
#include "rebuild/signal_hold.h"
#include "run/end_run.h"
#include "run/phase_message.h"

namespace kinlex {
namespace {

int64_t fileLength(int32_t count, int recordLength) {
  return (static_cast<int64_t>(count < 0 ? 0 : count) + 1) * recordLength;
}

// Checks a new file's length; ends the run before any database file is
// touched when it is missing, unreadable or of another length.
void checkNewFile(FileSystem& fs, const std::string& name, int64_t expected) {
  if (!fs.fileExists(name)) stopBeforeReplacement("The new file " + name + " is missing.");
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::ReadOwn);
  if (!file) stopBeforeReplacement(fs.lastError().describe());
  uint64_t bytes = 0;
  if (file->size(&bytes) != 0 || file->close() != 0) stopBeforeReplacement(fs.lastError().describe());
  if (static_cast<int64_t>(bytes) != expected)
    stopBeforeReplacement("The new file " + name + " holds " + std::to_string(bytes) + " bytes instead of " +
                          std::to_string(expected) + ".");
}

// The copies for the first originals this replacement was to keep, and the
// journal's draft, removed after a failure before anything was renamed;
// what could not be removed, as lines to add to the message.
std::string discardWhatWasToBeKept(FileSystem& fs, const std::string& dir, const ReplacementJournal& plan) {
  std::string trouble = discardJournalFiles(fs, dir);
  if (plan.makesOriginals) {
    const std::string drafts = removeOriginalDrafts(fs, dir);
    if (!drafts.empty()) trouble += "\n" + drafts.substr(0, drafts.size() - 1);
  }
  return trouble;
}

// Forces the three new files to disk, with the journal's draft already
// written. The phases that wrote them only started their writeback: forced
// here, one after another, the first sync commits the file system's
// journal for all of them and for the draft (forced next, its changes
// then already committed), where a sync in each phase and one for the
// draft committed it once a file. (When the copies for the first originals
// were made just now, their syncs commit the new files' changes already.) On a failure the run ends as when
// writing them failed, after the draft and the copies for the first
// originals are removed as well.
void forceNewFilesToDisk(RunState& state, const ReplacementJournal& plan, std::unique_ptr<FileHandle>& journalDraft,
                         TerminationSignalHold& hold) {
  FileSystem& fs = *state.files;
  for (const DatabaseSet& set : kDatabaseSets) {
    const std::string fresh = state.dataPath + set.fresh;
    std::unique_ptr<FileHandle> file = fs.open(fresh, OpenMode::ReadOwn);
    if (file && file->sync() == 0 && file->close() == 0) continue;
    const FileError failure = fs.lastError();
    file.reset();
    journalDraft.reset();
    const std::string trouble = discardWhatWasToBeKept(fs, state.dataPath, plan);
    hold.release();
    stopWritingNewFiles(state, failure.describe() + trouble);
  }
}

// Nothing has been renamed when the journal cannot be made: it goes again,
// with the copies; failures there are only added to the message.
[[noreturn]] void failJournal(FileSystem& fs, const std::string& dir, const ReplacementJournal& plan,
                              TerminationSignalHold& hold) {
  const FileError failure = fs.lastError();
  const std::string trouble = discardWhatWasToBeKept(fs, dir, plan);
  hold.release();
  stopBeforeReplacement(failure.describe() + trouble);
}

[[noreturn]] void failReplacement(RunState& state, TerminationSignalHold& hold, FileError failure,
                                  const std::vector<FileMove>& renamed) {
  FileSystem& fs = *state.files;
  std::string lines = failure.describe() + "\n\n";
  FileError undoFailure;
  if (undoRenames(fs, renamed, &undoFailure) != 0) {
    // The journal stays: the next start sees it and finishes the repair.
    lines += "Putting the original files back failed as well:\n" + undoFailure.describe() +
             "\nThe next start of KINLEX in this directory finishes the replacement.";
  } else {
    lines +=
        "The original files NAME2.DAT, INDIV2.DAT and MARR2.DAT are back in place;\n"
        "the new files NAME2.NEW, INDIV2.NEW and MARR2.NEW are kept for inspection.";
    // The renames back must be on the disk before the journal goes.
    if (fs.syncDirectory(state.dataPath) != 0 || removeJournal(fs, state.dataPath) != 0) {
      lines += "\n" + fs.lastError().describe() + "\nThe next start of KINLEX in this directory tidies up.";
    } else {
      // The copies for the first originals go with the replacement they
      // belonged to; one left over is removed at the next start.
      const std::string trouble = removeOriginalDrafts(fs, state.dataPath);
      if (!trouble.empty()) lines += "\n" + trouble + "The next start of KINLEX in this directory tidies up.";
    }
  }
  hold.release();
  stopWithMessage(lines + "\nKINLEX has stopped.");
}

}  // namespace

ReplacementJournal plannedNewFiles(const RunState& state) {
  ReplacementJournal plan;
  plan.newFileSizes[kNameSet] = fileLength(state.keptNameCount, kNameRecordLength);
  plan.newFileSizes[kIndividualSet] = fileLength(state.individualCount, kIndividualRecordLength);
  plan.newFileSizes[kMarriageSet] = fileLength(state.marriageCount, kMarriageRecordLength);
  return plan;
}

void replaceDatabaseFiles(RunState& state) {
  FileSystem& fs = *state.files;
  const std::string& dir = state.dataPath;
  ReplacementJournal plan = plannedNewFiles(state);
  for (int i = 0; i < kDatabaseSetCount; ++i) {
    const std::string fresh = dir + kDatabaseSets[i].fresh;
    checkNewFile(fs, fresh, plan.newFileSizes[i]);
    if (!fs.fileExists(dir + kDatabaseSets[i].current))
      stopBeforeReplacement("The database file " + dir + kDatabaseSets[i].current + " is missing.");
  }

  // A journal of an earlier replacement belongs to the recovery at start-up;
  // it is never overwritten or removed here.
  if (fs.fileExists(dir + kJournalFile))
    stopBeforeReplacement("The journal " + dir + kJournalFile +
                          " of an earlier, interrupted replacement is still there.\n"
                          "Start KINLEX again in this directory to repair the database files first.");

  // The first replacement in a directory keeps the files it starts from as
  // the first originals; a set already there, whole or not, is left alone.
  const OriginalsPresence originals = findOriginals(fs, dir);
  plan.makesOriginals = originals == OriginalsPresence::None;
  if (plan.makesOriginals) {
    FileError failure;
    // The copies made in the name browser's idle time are taken when they
    // are still exactly what was made; otherwise they are made now.
    if (!takeOriginalsAhead(state, &plan) && writeOriginalDrafts(fs, dir, &plan, &failure) != 0) {
      // As after a failure while writing the new files (a full disk, say):
      // the copies and the new files begun go, they are of no use now.
      const std::string trouble = removeOriginalDrafts(fs, dir);
      stopWritingNewFiles(state, failure.describe() +
                                     "\nThe copies of the files as they are, to be kept as NAME2.ORG, INDIV2.ORG and\n"
                                     "MARR2.ORG, could not be made." +
                                     (trouble.empty() ? "" : "\n" + trouble.substr(0, trouble.size() - 1)));
    }
  } else {
    // A set that is there now (made since the copies were made ahead, or
    // there all along): copies made ahead are of no use.
    const std::string trouble = giveUpOriginalsAhead(state);
    if (!trouble.empty()) showReportAndWait(trouble + "The next start of KINLEX in this directory tidies up.");
  }

  TerminationSignalHold hold;
  std::unique_ptr<FileHandle> journalDraft = writeJournalDraft(fs, dir, encodeJournal(plan));
  if (!journalDraft) failJournal(fs, dir, plan, hold);
  forceNewFilesToDisk(state, plan, journalDraft, hold);
  if (putJournalInPlace(fs, dir, std::move(journalDraft)) != 0) failJournal(fs, dir, plan, hold);

  std::vector<FileMove> renamed;
  FileError failure;
  if (plan.makesOriginals)
    for (const OriginalNames& names : kOriginalNames)
      if (keepOriginal(fs, dir, names, OriginalState::Draft, &renamed, &failure) != 0)
        failReplacement(state, hold, failure, renamed);
  for (const DatabaseSet& set : kDatabaseSets)
    if (completeSet(fs, dir, set, SetState::Untouched, &renamed, &failure) != 0)
      failReplacement(state, hold, failure, renamed);
  // The renames must be on the disk before the journal goes.
  if (fs.syncDirectory(dir) != 0) failReplacement(state, hold, fs.lastError(), renamed);
  if (fs.deleteFile(dir + kJournalFile) != 0) failReplacement(state, hold, fs.lastError(), renamed);
  if (fs.syncDirectory(dir) != 0) {
    // The files are replaced; only the journal's removal may not have
    // reached the disk, and a journal found later is finished at once.
    const FileError syncFailure = fs.lastError();
    hold.release();
    showReportAndWait(syncFailure.describe() +
                      "\n\nThe database files have been replaced, but the directory could not be\n"
                      "forced to disk.  Check the files with your disk utilities.");
  }
  state.firstOriginals = plan.makesOriginals                          ? FirstOriginals::Made
                         : originals == OriginalsPresence::Complete ? FirstOriginals::Kept
                                                                    : FirstOriginals::Incomplete;
  // Explicitly, not from the destructor: a signal that waited ends the
  // program here.
  hold.release();
}

void writeNameFileAndReplace(RunState& state) {
  showPhaseMessage(state, "Writing the new NAME2.DAT file");
  writeNewNameFile(state);
  // A look at the loaded files begun after the rewrites is over before
  // anything but the new files is touched.
  endLookAtLoadedFiles(state);
  deleteChangeList(state);
  replaceDatabaseFiles(state);
}

}  // namespace kinlex
