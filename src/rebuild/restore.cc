/*
 * Puts a kept set of the three database files back by building an ordered list of small steps,
 * recording it in a journal and then carrying it out. restoreDatabase does its checks and any
 * copying first, so the database files keep their names and contents until the journal is written.
 * After a failed step, the names found in the directory decide whether the restore counts as done,
 * is undone or is left to the next start. The plan builders depend only on their arguments, which
 * lets isRestorePlan recognise a journal's plan by building the possible ones again and comparing.
 */
#include "rebuild/restore.h"

#include <memory>
#include <vector>

#include "platform/files.h"
#include "rebuild/journal.h"
#include "rebuild/signal_hold.h"

namespace kinlex {
namespace {

PlanStep renameStep(const char* from, const char* to) { return {PlanStep::Kind::Rename, from, to}; }

// The member pointer selects the role, so one function serves every list: &RestoreNames::previous
// gives "NAME2.OLD, INDIV2.OLD and MARR2.OLD".
std::string setNames(const char* RestoreNames::*role) {
  return std::string(kRestoreNames[0].*role) + ", " + kRestoreNames[1].*role + " and " + kRestoreNames[2].*role;
}

// The reason goes into both texts; it may hold line breaks, which restoreLogLine turns into
// spaces.
RestoreOutcome refused(const std::string& why) {
  return {RestoreOutcome::Refused, why + "\nNothing has been changed.", "refused: " + why};
}

RestoreOutcome failed(const std::string& lines, const std::string& logLine) {
  return {RestoreOutcome::Failed, lines, logLine};
}

// The files of a role that are missing, "" when all three are there.
std::string missingFiles(FileSystem& fs, const std::string& dataPath, const char* RestoreNames::*role) {
  std::string missing;
  for (const RestoreNames& names : kRestoreNames)
    if (!fs.fileExists(dataPath + (names.*role))) missing += (missing.empty() ? "" : ", ") + std::string(names.*role);
  return missing;
}

// Copies a file whole and forces the copy to disk; the copy's length is
// checked against the original's. Before a byte is written the copy takes
// the permissions and owner of `replaced`, the database file it is to
// replace, so the family data is never readable by more users than before.
// 0, or -1 with fs.lastError().
int copyFile(FileSystem& fs, const std::string& from, const std::string& to, const std::string& replaced) {
  std::unique_ptr<FileHandle> in = fs.open(from, OpenMode::Read);
  if (!in) return -1;
  uint64_t size = 0;
  if (in->size(&size) != 0) return -1;
  std::unique_ptr<FileHandle> out = fs.open(to, OpenMode::Truncate);
  if (!out) return -1;
  if (fs.copyPermissions(replaced, to) != 0) return -1;
  std::vector<char> buffer(1 << 16);
  // The offset advances by what was really read, so short reads are fine. With full reads a file
  // of 150000 bytes takes three rounds: 65536, 65536 and 18928. An empty file skips the loop and
  // gives an empty copy.
  for (uint64_t offset = 0; offset < size;) {
    size_t got = 0;
    if (in->readAt(offset, buffer.data(), buffer.size(), &got) != 0) return -1;
    // A read of nothing before the expected end is not an error to readAt, but would repeat this
    // loop forever; it is turned into a failure with its own reason.
    if (got == 0) {
      fs.setLastError(FileError{"read", from, "the file ended early", 0, ""});
      return -1;
    }
    if (out->writeAt(offset, buffer.data(), got) != 0) return -1;
    offset += got;
  }
  uint64_t written = 0;
  // The chain stops at the first call that fails, so fs.lastError() still describes that one. The
  // sync comes first: the journal written later relies on the copy's contents being on the disk.
  if (out->sync() != 0 || out->size(&written) != 0 || out->close() != 0 || in->close() != 0) return -1;
  if (written != size) {
    fs.setLastError(FileError{"write", to, "the copy is not as long as the original", 0, ""});
    return -1;
  }
  return 0;
}

// Removes the copies of the originals; failures are added to the lines.
std::string removeCopies(FileSystem& fs, const std::string& dataPath) {
  // Each failure starts with a line break, so callers can append the result directly to a message;
  // it stays empty when all went well.
  std::string trouble;
  for (const RestoreNames& names : kRestoreNames) {
    const std::string copy = dataPath + names.copy;
    if (fs.fileExists(copy) && fs.deleteFile(copy) != 0) trouble += "\n" + fs.lastError().describe();
  }
  if (fs.syncDirectory(dataPath) != 0) trouble += "\n" + fs.lastError().describe();
  return trouble;
}

std::string doneMessage(RestoreKind kind) {
  if (kind == RestoreKind::PreviousSet)
    return "The .OLD set is back in place: " + setNames(&RestoreNames::current) +
           " are the files that were kept as .OLD,\nand the files they replaced are now " +
           setNames(&RestoreNames::previous) + ".\nRunning the same command again swaps them back.";
  return "The originals are back in place: " + setNames(&RestoreNames::current) + " are copies of " +
         setNames(&RestoreNames::original) + " (kept as they are),\nand the files they replaced are now " +
         setNames(&RestoreNames::previous) + ".";
}

}  // namespace

// The wording is also stored as the plan's purpose and compared by isRestorePlan, so changing it
// makes a journal written with the old wording unrecognised.
std::string restorePurpose(RestoreKind kind) {
  return kind == RestoreKind::PreviousSet ? "restore of the .OLD set" : "restore of the originals (.ORG set)";
}

// The journal must go first, and its removal must reach the disk before the marker is touched.
// After a swap the directory holds the same names as before it, except for the marker; a journal
// left without the marker would look like a swap not yet begun.
std::string tidyAfterRestorePlan(FileSystem& fs, const std::string& dataPath) {
  if (fs.deleteFile(dataPath + kJournalFile) != 0 || fs.syncDirectory(dataPath) != 0)
    return fs.lastError().describe();
  if (removeRestoreLeftovers(fs, dataPath) != 0) return fs.lastError().describe();
  return "";
}

std::string restoreLogLine(const std::string& timestamp, const std::string& directory, const std::string& purpose,
                           const std::string& result) {
  std::string line = timestamp + " KINLEX " + purpose + " in " + directory + ": " + result;
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line + "\n";
}

FilePlan swapPlan() {
  FilePlan plan{restorePurpose(RestoreKind::PreviousSet), {}};
  // Each pass frees the names the next one needs: .DAT is vacated, then filled from .OLD, which
  // leaves .OLD free for the .SWP files.
  for (const RestoreNames& names : kRestoreNames) plan.steps.push_back(renameStep(names.current, names.swapped));
  for (const RestoreNames& names : kRestoreNames) plan.steps.push_back(renameStep(names.previous, names.current));
  // Ten steps in all, this being the seventh. Without it the end of the plan (.DAT and .OLD
  // present) could not be told from its start.
  plan.steps.push_back({PlanStep::Kind::Create, kSwapMarkerFile, ""});
  for (const RestoreNames& names : kRestoreNames) plan.steps.push_back(renameStep(names.swapped, names.previous));
  return plan;
}

FilePlan originalsPlan(const std::array<bool, 3>& previousPresent) {
  FilePlan plan{restorePurpose(RestoreKind::OriginalSet), {}};
  // An earlier .OLD file is set aside instead of deleted, so the next rename does not overwrite it
  // and an undo can still bring it back until the Delete steps at the end.
  for (size_t i = 0; i < kRestoreNames.size(); ++i)
    if (previousPresent[i]) plan.steps.push_back(renameStep(kRestoreNames[i].previous, kRestoreNames[i].doomed));
  // A rename away from a name and the next rename onto it leave the same
  // names half-way, unless a step of another file lies between them: the
  // files without a previous one go first, and the copies start with the
  // file after the last one renamed to .OLD.
  size_t last = 0;
  // With .OLD files for NAME2 and INDIV2 only, the .DAT files move in the order MARR2, NAME2,
  // INDIV2. That leaves last at 1, so the copies below go in as MARR2, NAME2, INDIV2, and no file
  // has two of these renames in a row.
  for (bool withPrevious : {false, true})
    for (size_t i = 0; i < kRestoreNames.size(); ++i)
      if (previousPresent[i] == withPrevious) {
        plan.steps.push_back(renameStep(kRestoreNames[i].current, kRestoreNames[i].previous));
        last = i;
      }
  for (size_t n = 1; n <= kRestoreNames.size(); ++n) {
    const RestoreNames& names = kRestoreNames[(last + n) % kRestoreNames.size()];
    plan.steps.push_back(renameStep(names.copy, names.current));
  }
  for (size_t i = 0; i < kRestoreNames.size(); ++i)
    if (previousPresent[i]) plan.steps.push_back({PlanStep::Kind::Delete, kRestoreNames[i].doomed, ""});
  return plan;
}

bool isRestorePlan(const FilePlan& plan) {
  auto same = [&plan](const FilePlan& made) {
    if (made.purpose != plan.purpose || made.steps.size() != plan.steps.size()) return false;
    for (size_t i = 0; i < made.steps.size(); ++i) {
      const PlanStep& a = made.steps[i];
      const PlanStep& b = plan.steps[i];
      if (a.kind != b.kind || a.name != b.name || a.newName != b.newName) return false;
    }
    return true;
  };
  if (same(swapPlan())) return true;
  for (int present = 0; present < 8; ++present)
    if (same(originalsPlan({(present & 1) != 0, (present & 2) != 0, (present & 4) != 0}))) return true;
  return false;
}

// Stops at the first file that cannot be deleted. Must not run while a journal tells of a restore,
// whose plan still needs the marker and the copies.
int removeRestoreLeftovers(FileSystem& fs, const std::string& dataPath) {
  std::vector<std::string> leftovers = {dataPath + kSwapMarkerFile};
  for (const RestoreNames& names : kRestoreNames) leftovers.push_back(dataPath + names.copy);
  bool removed = false;
  for (const std::string& name : leftovers) {
    if (!fs.fileExists(name)) continue;
    if (fs.deleteFile(name) != 0) return -1;
    removed = true;
  }
  return removed ? fs.syncDirectory(dataPath) : 0;
}

RestoreOutcome restoreDatabase(FileSystem& fs, const std::string& dataPath, const std::string& hostDirectory,
                               RestoreKind kind, const SetCheck& checkSet) {
  const char* RestoreNames::*incoming = kind == RestoreKind::PreviousSet ? &RestoreNames::previous
                                                                          : &RestoreNames::original;
  // Checked before the leftovers are removed, because with a journal present the marker and the
  // .RST files are not leftovers but part of an unfinished plan.
  if (fs.fileExists(dataPath + kJournalFile))
    return refused("The journal KINLEX.JNL of an interrupted replacement or restore is there.\n"
                   "Start KINLEX in this directory first: it finishes that one.");
  // What an earlier restore left before its journal was complete.
  if (removeRestoreLeftovers(fs, dataPath) != 0)
    return failed(fs.lastError().describe() + "\nNothing has been changed.", "failed: " + fs.lastError().describe());
  // These are refused, not cleaned up: a .SWP file may be the only copy of a former .DAT, and a
  // .DEL file that of a former .OLD.
  for (const RestoreNames& names : kRestoreNames)
    for (const char* name : {names.swapped, names.doomed})
      if (fs.fileExists(dataPath + name))
        return refused(std::string("The file ") + name +
                       " is there; KINLEX makes it only while a journal tells of it.\n"
                       "Compare it with the other files by hand.");
  const std::string missingCurrent = missingFiles(fs, dataPath, &RestoreNames::current);
  if (!missingCurrent.empty()) return refused("The database files are not all there: " + missingCurrent + " missing.");
  const std::string missingIncoming = missingFiles(fs, dataPath, incoming);
  if (!missingIncoming.empty())
    return refused(std::string(kind == RestoreKind::PreviousSet ? "The .OLD set" : "The originals' set") +
                   " is not whole: " + missingIncoming + " missing.");
  // The set is checked under the names it has now, before anything is copied or renamed.
  const std::string damage =
      checkSet(hostDirectory, {kRestoreNames[0].*incoming, kRestoreNames[1].*incoming, kRestoreNames[2].*incoming});
  if (!damage.empty()) return refused(damage);

  FilePlan plan;
  if (kind == RestoreKind::PreviousSet) {
    plan = swapPlan();
  } else {
    std::array<bool, 3> previousPresent{};
    for (size_t i = 0; i < kRestoreNames.size(); ++i) {
      // Recorded for each file, since a rename to .DEL may only be planned for an .OLD that
      // exists.
      previousPresent[i] = fs.fileExists(dataPath + kRestoreNames[i].previous);
      if (copyFile(fs, dataPath + kRestoreNames[i].original, dataPath + kRestoreNames[i].copy,
                   dataPath + kRestoreNames[i].current) != 0) {
        // Saved first, as the file calls in removeCopies can replace the last error.
        const FileError failure = fs.lastError();
        return failed(failure.describe() + removeCopies(fs, dataPath) + "\nNothing has been changed.",
                      "failed: " + failure.describe());
      }
    }
    // The copies must be on the disk under their names before the journal.
    if (fs.syncDirectory(dataPath) != 0) {
      const FileError failure = fs.lastError();
      return failed(failure.describe() + removeCopies(fs, dataPath) + "\nNothing has been changed.",
                    "failed: " + failure.describe());
    }
    plan = originalsPlan(previousPresent);
  }

  if (!planIsSound(plan)) return failed("The plan of the " + plan.purpose + " cannot be resumed.\nNothing has been changed.", "failed: unsound plan");
  // Held from before the journal is written, so a termination signal does not stop the program
  // between the journal and the renames.
  TerminationSignalHold hold;
  if (writePlanJournal(fs, dataPath, plan) != 0) {
    const FileError failure = fs.lastError();
    return failed(failure.describe() + discardJournalFiles(fs, dataPath) + removeCopies(fs, dataPath) +
                      "\nNothing has been changed.",
                  "failed: " + failure.describe());
  }
  int reached = 0;
  FileError failure;
  if (runPlanFrom(fs, dataPath, plan, 0, &reached, &failure) != 0) {
    // A rename that failed half-way may have left both names: the names
    // present tell where the directory stands.
    const int at = findMoment(fs, dataPath, plan);
    if (at >= lastUndoableMoment(plan)) {
      // Every file is in place; only the tidying is left, to the next start.
      hold.release();
      return {RestoreOutcome::Done,
              doneMessage(kind) + "\n" + failure.describe() +
                  "\nKINLEX.JNL is kept: the next start of KINLEX in this directory tidies up.",
              "done; " + failure.describe() + "; the tidying left to the next start"};
    }
    FileError undoFailure;
    // A negative moment means the names fit no point of the plan, so no undo is tried and the
    // journal stays.
    if (at < 0 || undoPlanFrom(fs, dataPath, plan, at, &undoFailure) != 0) {
      return failed(failure.describe() + "\n\nPutting the files back failed as well" +
                        (at < 0 ? "." : ":\n" + undoFailure.describe()) +
                        "\nKINLEX.JNL is kept: the next start of KINLEX in this directory finishes the " +
                        plan.purpose + ".",
                    "failed: " + failure.describe() + "; left to the next start");
    }
    // Once undone, the journal has nothing more to tell. Undoing has also given any copies already
    // in place their .RST names back, so removeCopies finds them all.
    std::string trouble = discardJournalFiles(fs, dataPath);
    if (kind == RestoreKind::OriginalSet) trouble += removeCopies(fs, dataPath);
    return failed(failure.describe() + "\n\nThe files are as they were before." +
                      (trouble.empty() ? "" : "\n" + trouble.substr(1)),
                  "failed: " + failure.describe() + "; the files are as they were");
  }
  const std::string trouble = tidyAfterRestorePlan(fs, dataPath);
  // Released only after the tidying, so a signal that waited cannot cut it short.
  hold.release();
  RestoreOutcome outcome{RestoreOutcome::Done, doneMessage(kind), "done"};
  if (!trouble.empty()) {
    outcome.message += "\n" + trouble + "\nThe next start of KINLEX in this directory tidies up.";
    outcome.logLine += "; " + trouble;
  }
  return outcome;
}

}  // namespace kinlex
