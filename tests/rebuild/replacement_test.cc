#include "rebuild/replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/new_files.h"
#include "platform/exit_status.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "platform/signals.h"
#include "rebuild/journal.h"
#include "rebuild/recovery.h"
#include "replacement_run.h"

namespace kinlex {
namespace {

using testing::contains;
using testing::DatabaseDir;
using testing::HeadlessConsole;
using testing::newNameFileOfARun;
using testing::prepareRun;
using testing::ReplacementRun;
using testing::runUntilExit;
using testing::screenDump;

class ReplacementTest : public ::testing::Test {
 protected:
  void TearDown() override { releaseAllArrays(); }
};

TEST_F(ReplacementTest, PutsTheNewFilesInPlaceAndKeepsOneGenerationOfOldOnes) {
  const std::string newName = newNameFileOfARun();
  DatabaseDir db;
  ReplacementRun run(db);
  EXPECT_EQ(run.write(), -1);
  EXPECT_TRUE(db.allNew(newName));
  EXPECT_EQ(newName.size(), 5u * kNameRecordLength);
  EXPECT_EQ(db.dir.read(kOldNameFile), db.oldName);
  EXPECT_EQ(db.dir.read(kOldIndividualFile), db.oldIndividuals);
  EXPECT_EQ(db.dir.read(kOldMarriageFile), db.oldMarriages);
  for (const char* gone : {kNewNameFile, kNewIndividualFile, kNewMarriageFile, kChangeListFile, kJournalFile,
                           kJournalDraftFile})
    EXPECT_FALSE(db.dir.exists(gone)) << gone;
  // The first replacement in the directory also keeps them for good.
  EXPECT_TRUE(db.firstOriginalsKept());
  EXPECT_EQ(run.state.firstOriginals, FirstOriginals::Made);
}

// A full disk while the copies for the .ORG set are written: the copies and
// the new name file the run wrote go, the reason is told, and the database
// and its .OLD set are as they were.
TEST_F(ReplacementTest, FullDiskWhileCopyingTheFirstOriginalsLeavesNoCopyAndNoNewFile) {
  for (const char* copy : {"NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"}) {
    SCOPED_TRACE(copy);
    DatabaseDir db;
    const auto before = db.dir.snapshot();
    ReplacementRun run(db);
    run.fs.addFault({"write", copy, 1, ENOSPC});
    run.console.keys({kKeyEnter});
    EXPECT_EQ(run.write(), kExitStopped);
    const std::string screen = screenDump();
    EXPECT_TRUE(contains(screen, "No space left on")) << screen;
    EXPECT_TRUE(contains(screen, "could not be made.")) << screen;
    EXPECT_TRUE(contains(screen, "have been removed:\nNAME2.NEW\n")) << screen;
    EXPECT_TRUE(contains(screen, "The database files have not been changed.")) << screen;
    EXPECT_TRUE(db.noFirstOriginals());
    EXPECT_FALSE(db.dir.exists(kNewNameFile));
    EXPECT_FALSE(db.dir.exists(kJournalFile));
    auto after = db.dir.snapshot();
    std::erase_if(after, [](const auto& file) { return file.first == kChangeListFile; });
    auto expected = before;
    std::erase_if(expected, [](const auto& file) { return file.first == kChangeListFile; });
    EXPECT_EQ(after, expected);
  }
}

// The phases only start the new files' writeback; the replacement forces
// them to disk, after the copies for the first originals are made. A new
// file that cannot be forced to disk stops the run as a failure while
// writing the new files does: the reason told, the new files and the
// copies removed, the database and its .OLD set as they were.
TEST_F(ReplacementTest, NewFileThatCannotBeForcedToDiskLeavesNoCopyAndNoNewFile) {
  for (const char* fresh : {kNewNameFile, kNewIndividualFile, kNewMarriageFile}) {
    SCOPED_TRACE(fresh);
    DatabaseDir db;
    const auto before = db.dir.snapshot();
    ReplacementRun run(db);
    noteNewFileBegun(run.state, run.state.dataPath + kNewIndividualFile);
    noteNewFileBegun(run.state, run.state.dataPath + kNewMarriageFile);
    run.fs.addFault({"sync", fresh, 1, EIO});
    run.console.keys({kKeyEnter});
    EXPECT_EQ(run.write(), kExitStopped);
    const std::string screen = screenDump();
    EXPECT_TRUE(contains(screen, "Input/output error")) << screen;
    EXPECT_TRUE(contains(screen, fresh)) << screen;
    EXPECT_TRUE(contains(screen, "have been removed:\nINDIV2.NEW, MARR2.NEW, NAME2.NEW\n")) << screen;
    EXPECT_TRUE(contains(screen, "The database files have not been changed.")) << screen;
    EXPECT_EQ(run.fs.count("sync", fresh), 1);
    EXPECT_TRUE(db.noFirstOriginals());
    EXPECT_FALSE(db.dir.exists(kJournalFile));
    EXPECT_FALSE(db.dir.exists(kJournalDraftFile));
    // The change list lives for one run and is deleted before the
    // replacement begins, so it is gone here too.
    EXPECT_FALSE(db.dir.exists(kChangeListFile));
    auto expected = before;
    std::erase_if(expected, [](const auto& file) {
      return file.first == kChangeListFile || file.first == kNewIndividualFile || file.first == kNewMarriageFile;
    });
    EXPECT_EQ(db.dir.snapshot(), expected);
  }
}

// A link under a copy's name is never written through: the run stops with
// the reason, the file it points to is as it was, and so is the database.
TEST_F(ReplacementTest, LinkInPlaceOfACopyForTheFirstOriginalsIsRefused) {
  DatabaseDir db;
  testing::TempDir outside;
  outside.write("target", "not the program's");
  std::filesystem::create_symlink(outside.file("target"), db.dir.file("INDIV2.ORT"));
  ReplacementRun run(db);
  run.console.keys({kKeyEnter});
  EXPECT_EQ(run.write(), kExitStopped);
  const std::string screen = screenDump();
  EXPECT_TRUE(contains(screen, "INDIV2.ORT")) << screen;
  EXPECT_TRUE(contains(screen, "The database files have not been changed.")) << screen;
  EXPECT_EQ(outside.read("target"), "not the program's");
  EXPECT_TRUE(std::filesystem::is_symlink(db.dir.file("INDIV2.ORT")));  // not the run's to remove
  EXPECT_FALSE(db.dir.exists("NAME2.ORT"));                              // the copy it made is gone
  EXPECT_TRUE(db.allOriginal());
  EXPECT_EQ(db.dir.read(kOldNameFile), "earlier name file");
  EXPECT_FALSE(db.dir.exists("NAME2.ORG"));
  EXPECT_FALSE(db.dir.exists(kJournalFile));
}

// A set of first originals already there, whole or not, is never copied
// over, renamed or deleted: the .OLD set is replaced, the .ORG files stay.
TEST_F(ReplacementTest, FirstOriginalsAlreadyThereAreLeftAsTheyAre) {
  struct Case {
    const char* label;
    std::vector<const char*> present;
    FirstOriginals outcome;
  };
  const std::vector<Case> cases = {
      {"whole", {"NAME2.ORG", "INDIV2.ORG", "MARR2.ORG"}, FirstOriginals::Kept},
      {"only one", {"INDIV2.ORG"}, FirstOriginals::Incomplete},
      {"two of three", {"NAME2.ORG", "MARR2.ORG"}, FirstOriginals::Incomplete},
  };
  const std::string newName = newNameFileOfARun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DatabaseDir db;
    for (const char* name : c.present) db.dir.write(name, std::string("first run's ") + name);
    const auto before = db.dir.snapshot();
    ReplacementRun run(db);
    EXPECT_EQ(run.write(), -1);
    EXPECT_TRUE(db.allNew(newName));
    EXPECT_EQ(db.dir.read(kOldNameFile), db.oldName);
    for (const char* name : {"NAME2.ORG", "INDIV2.ORG", "MARR2.ORG"}) {
      const bool present = std::find_if(c.present.begin(), c.present.end(), [&](const char* p) {
                             return std::string(p) == name;
                           }) != c.present.end();
      EXPECT_EQ(db.dir.exists(name), present) << name;
      if (present) {
        EXPECT_EQ(db.dir.read(name), std::string("first run's ") + name);
      }
    }
    EXPECT_EQ(run.fs.count("open", ".ORT"), 0);
    EXPECT_EQ(run.fs.count("rename", ".ORG"), 0);
    EXPECT_EQ(run.fs.count("delete", ".ORG"), 0);
    EXPECT_EQ(run.state.firstOriginals, c.outcome);
  }
}

// A second run in a directory: its .OLD set is the first run's output, and
// the files from before the first run are still there as the .ORG set.
TEST_F(ReplacementTest, SecondRunKeepsTheFilesFromBeforeTheFirst) {
  const std::string newName = newNameFileOfARun();
  DatabaseDir db;
  {
    ReplacementRun first(db);
    ASSERT_EQ(first.write(), -1);
  }
  ASSERT_TRUE(db.firstOriginalsKept());
  // The second run starts from the first one's files.
  db.dir.write(kNewIndividualFile, db.newIndividuals);
  db.dir.write(kNewMarriageFile, db.newMarriages);
  ReplacementRun second(db);
  ASSERT_EQ(second.write(), -1);
  EXPECT_EQ(db.dir.read(kOldNameFile), newName);
  EXPECT_EQ(db.dir.read(kOldIndividualFile), db.newIndividuals);
  EXPECT_TRUE(db.firstOriginalsKept());
  EXPECT_EQ(second.state.firstOriginals, FirstOriginals::Kept);
}

TEST_F(ReplacementTest, NoDeleteIsTriedWhenThereAreNoOldFiles) {
  DatabaseDir db(false);
  ReplacementRun run(db);
  EXPECT_EQ(run.write(), -1);
  EXPECT_EQ(run.fs.count("delete", ".OLD"), 0);
  EXPECT_EQ(db.dir.read(kOldIndividualFile), db.oldIndividuals);
}

TEST_F(ReplacementTest, NewFileNotWholeStopsBeforeAnyDatabaseFileIsTouched) {
  struct Case {
    const char* label;
    const char* file;
    int sizeChange;  // bytes added; -1000 removes the file
    const char* message;
  };
  const std::vector<Case> cases = {
      {"individuals one byte short", kNewIndividualFile, -1, "holds 367 bytes instead of 368."},
      {"marriages one record long", kNewMarriageFile, 28, "holds 112 bytes instead of 84."},
      {"marriages missing", kNewMarriageFile, -1000, "MARR2.NEW is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DatabaseDir db;
    std::string bytes = db.dir.read(c.file);
    if (c.sizeChange == -1000) {
      std::remove(db.dir.file(c.file).c_str());
    } else {
      bytes.resize(bytes.size() + c.sizeChange, 'x');
      db.dir.write(c.file, bytes);
    }
    ReplacementRun run(db);
    run.console.keys({kKeyEnter});
    EXPECT_EQ(run.write(), kExitStopped);
    EXPECT_TRUE(contains(screenDump(), c.message)) << screenDump();
    EXPECT_TRUE(contains(screenDump(), "The database files have not been changed."));
    EXPECT_EQ(run.fs.count("rename"), 0);
    EXPECT_TRUE(db.allOriginal());
    EXPECT_EQ(db.dir.read(kOldNameFile), "earlier name file");
    EXPECT_FALSE(db.dir.exists(kJournalFile));
  }
}

TEST_F(ReplacementTest, JournalOfAnEarlierReplacementIsLeftToTheRecovery) {
  DatabaseDir db;
  db.dir.write(kJournalFile, "journal of an earlier run");
  ReplacementRun run(db);
  run.console.keys({kKeyEnter});
  EXPECT_EQ(run.write(), kExitStopped);
  EXPECT_TRUE(contains(screenDump(), "Start KINLEX again in this directory")) << screenDump();
  EXPECT_EQ(db.dir.read(kJournalFile), "journal of an earlier run");
  EXPECT_EQ(run.fs.count("rename"), 0);
  EXPECT_TRUE(db.allOriginal());
}

// Every call of the phase fails once, in turn: each failure leaves the three
// original files (undoing what was done), never a mix, and is reported with
// the system's reason. Only the directory sync after the journal is gone
// comes too late to undo; the files are then wholly new, and that is said too.
TEST_F(ReplacementTest, EveryFailingCallLeavesTheOriginalFilesAndSaysWhy) {
  const std::string newName = newNameFileOfARun();
  std::vector<std::string> log;
  {
    DatabaseDir db;
    ReplacementRun run(db);
    ASSERT_EQ(run.write(), -1);
    log = run.fs.log();
  }
  const auto faults = testing::faultForEachCall(log);
  ASSERT_GT(faults.size(), 20u);
  const size_t lastSyncdir = faults.size() - 1;
  ASSERT_EQ(faults[lastSyncdir].first.operation, "syncdir");
  int renames = 0;
  for (const auto& f : faults) renames += f.first.operation == "rename";
  ASSERT_EQ(renames, 10);  // the journal, three first originals and six database files
  EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [](const auto& f) { return f.first.operation == "permissions"; }));

  for (size_t i = 0; i < faults.size(); ++i) {
    const Fault& fault = faults[i].first;
    SCOPED_TRACE(faults[i].second + " (call " + std::to_string(fault.occurrence) + ")");
    DatabaseDir db;
    ReplacementRun run(db);
    run.fs.addFault(fault);
    run.console.keys({kKeyEnter});
    const int status = run.write();
    const std::string screen = screenDump();
    EXPECT_TRUE(contains(screen, "Input/output")) << screen;  // the reason, perhaps wrapped
    EXPECT_EQ(run.console.backend().pendingKeys(), 0u);  // the message waited for a key
    EXPECT_FALSE(db.dir.exists(kJournalFile));
    EXPECT_FALSE(db.dir.exists(kJournalDraftFile));
    if (i == lastSyncdir) {
      EXPECT_EQ(status, -1);
      EXPECT_TRUE(db.allNew(newName));
      EXPECT_TRUE(db.firstOriginalsKept());
      EXPECT_TRUE(contains(screen, "The database files have been replaced"));
    } else {
      EXPECT_EQ(status, kExitStopped);
      EXPECT_TRUE(db.allOriginal());
      EXPECT_TRUE(db.noFirstOriginals());
      EXPECT_EQ(db.dir.read(kNewIndividualFile), db.newIndividuals);
      EXPECT_EQ(db.dir.read(kNewMarriageFile), db.newMarriages);
    }
  }
}

TEST_F(ReplacementTest, FailedRenameIsUndoneAndNamedWithFileAndReason) {
  DatabaseDir db;
  ReplacementRun run(db);
  run.fs.addFault({"rename", "MARR2.NEW", 1, EACCES});
  run.console.keys({kKeyEnter});
  EXPECT_EQ(run.write(), kExitStopped);
  const std::string screen = screenDump();
  EXPECT_TRUE(contains(screen, "rename")) << screen;
  EXPECT_TRUE(contains(screen, "MARR2.NEW"));
  EXPECT_TRUE(contains(screen, "Permission denied")) << screen;
  EXPECT_TRUE(contains(screen, "are back in place"));
  EXPECT_TRUE(db.allOriginal());
  // The earlier generation was already deleted; the new files wait as .NEW.
  EXPECT_EQ(db.dir.read(kNewIndividualFile), db.newIndividuals);
  EXPECT_TRUE(db.dir.exists(kNewNameFile));
}

// What a kill cannot show: each step is on the disk before the next one
// relies on it.
TEST_F(ReplacementTest, EachStepReachesTheDiskBeforeTheNextReliesOnIt) {
  DatabaseDir db;
  ReplacementRun run(db);
  ASSERT_EQ(run.write(), -1);
  const auto& log = run.fs.log();
  auto first = [&](const std::string& operation, const std::string& part, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].rfind(operation + " ", 0) == 0 && contains(log[i], part)) return i;
    ADD_FAILURE() << "no " << operation << " " << part;
    return log.size();
  };
  auto last = [&](const std::string& operation, const std::string& part) {
    size_t found = log.size();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind(operation + " ", 0) == 0 && contains(log[i], part)) found = i;
    return found;
  };
  const size_t journalInPlace = first("rename", kJournalDraftFile);
  const size_t journalSynced = first("syncdir", "", journalInPlace);
  const size_t firstDatabaseRename = first("rename", kNameFile);
  for (const char* fresh : {kNewNameFile, kNewIndividualFile, kNewMarriageFile, "NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"})
    EXPECT_LT(last("sync", fresh), journalInPlace) << fresh;
  EXPECT_LT(first("sync", kJournalDraftFile), journalInPlace);
  EXPECT_LT(journalSynced, firstDatabaseRename);
  const size_t lastDatabaseRename = last("rename", kMarriageFile);
  const size_t journalGone = first("delete", kJournalFile);
  EXPECT_LT(first("syncdir", "", lastDatabaseRename), journalGone);
  EXPECT_LT(journalGone, first("syncdir", "", journalGone));
}

TEST_F(ReplacementTest, JournalLeftAfterAnUndoneFailureIsTidiedAtTheNextStart) {
  DatabaseDir db;
  {
    ReplacementRun run(db);
    run.fs.addFault({"rename", kNewMarriageFile, 1, EIO});
    run.fs.addFault({"delete", kJournalFile, 1, EACCES});
    run.console.keys({kKeyEnter});
    EXPECT_EQ(run.write(), kExitStopped);
    EXPECT_TRUE(contains(screenDump(), "are back in place")) << screenDump();
    EXPECT_TRUE(contains(screenDump(), "tidies up"));
  }
  ASSERT_TRUE(db.dir.exists(kJournalFile));
  ASSERT_TRUE(db.allOriginal());

  // The next start must not take the journal for a replacement to finish.
  auto fresh = makeHostFileSystem("/");
  RunState next;
  next.files = fresh.get();
  next.dataPath = db.dataPath;
  HeadlessConsole console;
  console.backend().recordScreens(true);
  console.keys({kKeyEnter});
  EXPECT_EQ(runUntilExit([&] { recoverInterruptedReplacement(next); }), -1);
  ASSERT_EQ(console.backend().screensAtKeyWaits().size(), 1u);
  EXPECT_TRUE(contains(testing::screenBufferText(console.backend().screensAtKeyWaits()[0]),
                       "the original files are back."));
  EXPECT_TRUE(db.allOriginal());
  EXPECT_FALSE(db.dir.exists(kJournalFile));
  EXPECT_EQ(db.dir.read(kNewMarriageFile), db.newMarriages);
}

// A SIGTERM during the renames does not stop the replacement half-way: it
// takes effect once the files are all replaced.
TEST_F(ReplacementTest, TerminationSignalWaitsUntilTheReplacementIsDone) {
  class SignallingFileSystem : public FaultyFileSystem {
   public:
    using FaultyFileSystem::FaultyFileSystem;
    int renameFile(const std::string& from, const std::string& to) override {
      if (contains(from, kNameFile)) std::raise(SIGTERM);
      return FaultyFileSystem::renameFile(from, to);
    }
  };
  const std::string newName = newNameFileOfARun();
  EXPECT_EXIT(
      {
        int code = 1;
        {
        installTerminationHandlers();
        DatabaseDir db;
        auto host = makeHostFileSystem("/");
        SignallingFileSystem fs(*host);
        RunState state;
        prepareRun(state, db, fs);
        HeadlessConsole console;
        const int status = runUntilExit([&] { writeNameFileAndReplace(state); });
        code = status == 128 + SIGTERM && db.allNew(newName) && !db.dir.exists(kJournalFile) ? 0 : 1;
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kinlex
