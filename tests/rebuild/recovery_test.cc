#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "rebuild/journal.h"
#include "rebuild/recovery.h"
#include "rebuild/replacement.h"
#include "replacement_run.h"

namespace kinlex {
namespace {

using testing::contains;
using testing::Crash;
using testing::DatabaseDir;
using testing::NewFiles;
using testing::HeadlessConsole;
using testing::newNameFileOfARun;
using testing::ReplacementRun;
using testing::runUntilExit;
using testing::screenBufferText;
using testing::screenDump;

constexpr const char* kCompleted = "An interrupted replacement of the database files was completed.";
constexpr const char* kUndone = "An interrupted replacement of the database files was undone;";

class RecoveryTest : public ::testing::Test {
 protected:
  void TearDown() override { releaseAllArrays(); }

  // Runs the new name file and the replacement on db until the
  // (changes + 1)-th change of the disk, where the program stops dead. False
  // when the run got through.
  static bool crashReplacement(const DatabaseDir& db, int changes) {
    ReplacementRun run(db);
    run.fs.crashAfter(changes, [] { throw Crash{}; });
    try {
      run.write();
    } catch (const Crash&) {
      return true;
    }
    return false;
  }

  using Outcome = testing::StartRecovery;

  // Recovery as the next start runs it, on a fresh file system.
  static Outcome recover(const DatabaseDir& db, FileSystem* through = nullptr) {
    return testing::recoverAtStart(db.dataPath, through);
  }

  // What the recovery of a crashed run does, traced once to learn the
  // changes it makes and the calls it logs.
  struct RecoveryTrace {
    int changes;
    std::vector<std::string> log;
  };

  // The recovery of a replacement crashed after its changes-th change of the
  // disk, run through a FaultyFileSystem; none when that crash left no
  // journal to recover from.
  static std::optional<RecoveryTrace> traceRecovery(NewFiles newFiles, int changes) {
    DatabaseDir db(true, newFiles);
    crashReplacement(db, changes);
    if (!db.dir.exists(kJournalFile)) return std::nullopt;
    auto host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    recover(db, &fs);
    return RecoveryTrace{fs.changesSoFar(), fs.log()};
  }

  // All three files old or all three new, no journal left, and the user told
  // which whenever there was a journal to act on.
  // A completed replacement keeps the files the run started from as the
  // whole .OLD set; an undone one keeps the new files as .NEW, each a file
  // of its own beside its .DAT.
  static void expectConsistentAfterRecovery(const DatabaseDir& db, const std::string& newName) {
    const bool hadJournal = db.dir.exists(kJournalFile);
    const Outcome outcome = recover(db);
    EXPECT_EQ(outcome.status, -1) << outcome.shown;
    const bool original = db.allOriginal();
    const bool replaced = db.allNew(newName);
    EXPECT_TRUE(original || replaced) << "a mix of old and new files";
    if (hadJournal) {
      EXPECT_TRUE(contains(outcome.shown, original ? kUndone : kCompleted)) << outcome.shown;
    } else {
      EXPECT_EQ(outcome.shown, "");
    }
    if (replaced && !original) {
      EXPECT_EQ(db.dir.read(kOldNameFile), db.oldName);
      EXPECT_EQ(db.dir.read(kOldIndividualFile), db.oldIndividuals);
      EXPECT_EQ(db.dir.read(kOldMarriageFile), db.oldMarriages);
      for (const char* fresh : {kNewNameFile, kNewIndividualFile, kNewMarriageFile})
        EXPECT_FALSE(db.dir.exists(fresh)) << fresh;
    } else {
      EXPECT_EQ(db.dir.read(kNewIndividualFile), db.newIndividuals);
      EXPECT_EQ(db.dir.read(kNewMarriageFile), db.newMarriages);
      for (auto [fresh, current] : {std::pair{kNewIndividualFile, kIndividualFile}, {kNewMarriageFile, kMarriageFile}}) {
        std::error_code error;
        EXPECT_FALSE(std::filesystem::equivalent(db.dir.file(fresh), db.dir.file(current), error)) << fresh;
      }
    }
    // The first originals are made with the replacement or not at all: whole,
    // with the files the run started from, exactly when it was completed.
    const bool kept = db.firstOriginalsKept();
    EXPECT_TRUE(kept || db.noFirstOriginals()) << "a part of the first originals";
    if (replaced && !original) {
      EXPECT_TRUE(kept);
    }
    if (original && !replaced) {
      EXPECT_FALSE(kept);
    }
    if (hadJournal) {
      EXPECT_EQ(kept, contains(outcome.shown, kCompleted)) << outcome.shown;
    }
    if (kept && hadJournal) {
      EXPECT_TRUE(contains(outcome.shown, "for good as NAME2.ORG")) << outcome.shown;
    }
    EXPECT_FALSE(db.dir.exists(kJournalFile));
    EXPECT_FALSE(db.dir.exists(kJournalDraftFile));
  }

  static int changesOfAWholeRun(NewFiles newFiles = NewFiles::Rewritten) {
    DatabaseDir db(true, newFiles);
    ReplacementRun run(db);
    EXPECT_EQ(run.write(), -1);
    return run.fs.changesSoFar();
  }
};

// Also for a run that changed only letter case, whose INDIV2.NEW and
// MARR2.NEW equal the .DAT files byte for byte: recovery goes by the
// journal and the names present, so equal bytes never pass for a finished
// rename, and the .OLD set kept is always the files the run started from.
TEST_F(RecoveryTest, ACrashAtAnyMomentEndsAllOldOrAllNew) {
  const std::string newName = newNameFileOfARun();
  for (NewFiles newFiles : {NewFiles::Rewritten, NewFiles::SameBytes}) {
    SCOPED_TRACE(newFiles == NewFiles::SameBytes ? "new files equal to the old ones" : "new files rewritten");
    const int total = changesOfAWholeRun(newFiles);
    ASSERT_GT(total, 15);
    int journalled = 0;
    for (int n = 1; n < total; ++n) {
      SCOPED_TRACE("crash after " + std::to_string(n) + " of " + std::to_string(total) + " changes");
      DatabaseDir db(true, newFiles);
      ASSERT_TRUE(crashReplacement(db, n));
      if (db.dir.exists(kJournalFile)) ++journalled;
      expectConsistentAfterRecovery(db, newName);
    }
    EXPECT_GE(journalled, 8);  // the crash points that needed repair were among them
    // The last change done, nothing is left to repair.
    DatabaseDir db(true, newFiles);
    EXPECT_FALSE(crashReplacement(db, total));
    EXPECT_TRUE(db.allNew(newName));
  }
}

TEST_F(RecoveryTest, ARecoveryThatIsItselfInterruptedIsRunAgain) {
  const std::string newName = newNameFileOfARun();
  for (NewFiles newFiles : {NewFiles::Rewritten, NewFiles::SameBytes}) {
    SCOPED_TRACE(newFiles == NewFiles::SameBytes ? "new files equal to the old ones" : "new files rewritten");
    const int total = changesOfAWholeRun(newFiles);
    for (int n = 1; n < total; ++n) {
      const std::optional<RecoveryTrace> trace = traceRecovery(newFiles, n);
      if (!trace) continue;
      for (int m = 1; m < trace->changes; ++m) {
        SCOPED_TRACE("crash after " + std::to_string(n) + " changes, then after " + std::to_string(m) +
                     " changes of the recovery");
        DatabaseDir db(true, newFiles);
        crashReplacement(db, n);
        auto host = makeHostFileSystem("/");
        FaultyFileSystem fs(*host);
        fs.crashAfter(m, [] { throw Crash{}; });
        EXPECT_THROW(recover(db, &fs), Crash);
        expectConsistentAfterRecovery(db, newName);
      }
    }
  }
}

// Every call the recovery makes, at every crash point that left a journal,
// fails in turn: the recovery stops and says why (or gets through when the
// call was one it can do without), never leaving a mix, and the next start
// repairs the directory as if nothing had failed.
TEST_F(RecoveryTest, EveryFailingCallOfTheRecoveryIsRepairedByTheNextStart) {
  const std::string newName = newNameFileOfARun();
  for (NewFiles newFiles : {NewFiles::Rewritten, NewFiles::SameBytes}) {
    SCOPED_TRACE(newFiles == NewFiles::SameBytes ? "new files equal to the old ones" : "new files rewritten");
    const int total = changesOfAWholeRun(newFiles);
    int tried = 0;
    for (int n = 1; n < total; ++n) {
      const std::optional<RecoveryTrace> trace = traceRecovery(newFiles, n);
      if (!trace) continue;
      for (const auto& [fault, call] : testing::faultForEachCall(trace->log)) {
        SCOPED_TRACE("crash after " + std::to_string(n) + " changes, then " + call + " (call " +
                     std::to_string(fault.occurrence) + ") of the recovery fails");
        DatabaseDir db(true, newFiles);
        crashReplacement(db, n);
        auto host = makeHostFileSystem("/");
        FaultyFileSystem fs(*host);
        fs.addFault(fault);
        const Outcome failed = recover(db, &fs);
        EXPECT_TRUE(failed.status == kExitStopped || failed.status == -1) << failed.status;
        if (failed.status == kExitStopped) {
          EXPECT_TRUE(contains(failed.shown, "Input/output")) << failed.shown;
        }
        expectConsistentAfterRecovery(db, newName);
        ++tried;
      }
    }
    EXPECT_GE(tried, 50);
  }
}

TEST_F(RecoveryTest, WithoutAJournalNothingHappensAndALeftOverDraftGoes) {
  DatabaseDir db;
  db.dir.write(kJournalDraftFile, "KINLEX replacement jou");
  const auto before = db.dir.snapshot();
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_EQ(outcome.shown, "");
  auto after = db.dir.snapshot();
  EXPECT_EQ(after.size() + 1, before.size());
  EXPECT_FALSE(db.dir.exists(kJournalDraftFile));
  EXPECT_TRUE(db.allOriginal());
}

TEST_F(RecoveryTest, DamagedJournalStopsTheRunAndChangesNothing) {
  ReplacementJournal plan;
  plan.newFileSizes = {105, 368, 84};
  const std::string good = encodeJournal(plan);
  std::string altered = good;
  altered[altered.find("368")] = '4';
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"torn", good.substr(0, good.size() / 2)},
      {"a size altered", altered},
      {"garbage", std::string(100, '\x01')},
  };
  for (const auto& [label, text] : cases) {
    SCOPED_TRACE(label);
    DatabaseDir db;
    // Half-way: NAME2.DAT renamed to NAME2.OLD.
    std::remove(db.dir.file(kOldNameFile).c_str());
    std::rename(db.dir.file(kNameFile).c_str(), db.dir.file(kOldNameFile).c_str());
    db.dir.write(kJournalFile, text);
    const auto before = db.dir.snapshot();
    const Outcome outcome = recover(db);
    EXPECT_EQ(outcome.status, kExitStopped);
    EXPECT_TRUE(contains(outcome.shown, "KINLEX.JNL")) << outcome.shown;
    EXPECT_TRUE(contains(outcome.shown, "Nothing has been changed."));
    EXPECT_EQ(db.dir.snapshot(), before);
  }
}

TEST_F(RecoveryTest, FilesTheReplacementNeverLeavesStopTheRunAndChangeNothing) {
  DatabaseDir db;
  ReplacementJournal plan = plannedNewFiles([] {
    RunState s;
    s.keptNameCount = 4;
    s.individualCount = testing::kFixtureIndividuals;
    s.marriageCount = testing::kFixtureMarriages;
    return s;
  }());
  db.dir.write(kNewNameFile, std::string(plan.newFileSizes[kNameSet], 'N'));
  db.dir.write(kJournalFile, encodeJournal(plan));
  std::remove(db.dir.file(kIndividualFile).c_str());  // neither .DAT nor renamed
  std::remove(db.dir.file(kOldIndividualFile).c_str());
  const auto before = db.dir.snapshot();
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, kExitStopped);
  EXPECT_TRUE(contains(outcome.shown, "INDIV2.DAT missing, INDIV2.NEW present, INDIV2.OLD missing"))
      << outcome.shown;
  EXPECT_EQ(db.dir.snapshot(), before);
}

TEST_F(RecoveryTest, HalfDoneWithANewFileNotWholeIsUndone) {
  DatabaseDir db;
  RunState s;
  s.keptNameCount = 4;
  db.describeTo(s);
  const ReplacementJournal plan = plannedNewFiles(s);
  db.dir.write(kNewNameFile, std::string(plan.newFileSizes[kNameSet], 'N'));
  db.dir.write(kNewMarriageFile, db.newMarriages.substr(0, 30));  // torn
  db.dir.write(kJournalFile, encodeJournal(plan));
  // NAME2 done, INDIV2 half-way.
  std::remove(db.dir.file(kOldNameFile).c_str());
  std::rename(db.dir.file(kNameFile).c_str(), db.dir.file(kOldNameFile).c_str());
  std::rename(db.dir.file(kNewNameFile).c_str(), db.dir.file(kNameFile).c_str());
  std::remove(db.dir.file(kOldIndividualFile).c_str());
  std::rename(db.dir.file(kIndividualFile).c_str(), db.dir.file(kOldIndividualFile).c_str());
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_TRUE(contains(outcome.shown, kUndone)) << outcome.shown;
  EXPECT_TRUE(contains(outcome.shown, "the original files are back."));
  EXPECT_TRUE(db.allOriginal());
  EXPECT_EQ(db.dir.read(kNewNameFile), std::string(plan.newFileSizes[kNameSet], 'N'));
  EXPECT_EQ(db.dir.read(kNewIndividualFile), db.newIndividuals);
  EXPECT_FALSE(db.dir.exists(kJournalFile));
}

// Where the file system has no atomic no-replace rename, the file layer
// renames by a hard link and an unlink; a kill between the two leaves the
// new file under both names beside the original as .OLD.
class RecoveryAfterHalfARenameTest : public RecoveryTest {
 protected:
  // NAME2 renamed to .OLD, NAME2.NEW linked as NAME2.DAT but not unlinked.
  static void leaveNameFileUnderBothNames(const DatabaseDir& db, const std::string& newName) {
    std::remove(db.dir.file(kOldNameFile).c_str());
    std::rename(db.dir.file(kNameFile).c_str(), db.dir.file(kOldNameFile).c_str());
    db.dir.write(kNewNameFile, newName);
    std::filesystem::create_hard_link(db.dir.file(kNewNameFile), db.dir.file(kNameFile));
    RunState s;
    s.keptNameCount = static_cast<int32_t>(newName.size() / kNameRecordLength) - 1;
    db.describeTo(s);
    db.dir.write(kJournalFile, encodeJournal(plannedNewFiles(s)));
  }
};

TEST_F(RecoveryAfterHalfARenameTest, IsFinishedWithTheOriginalKept) {
  const std::string newName = newNameFileOfARun();
  DatabaseDir db;
  leaveNameFileUnderBothNames(db, newName);
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_TRUE(contains(outcome.shown, kCompleted)) << outcome.shown;
  EXPECT_TRUE(db.allNew(newName));
  EXPECT_EQ(db.dir.read(kOldNameFile), db.oldName);
  EXPECT_EQ(db.dir.read(kOldIndividualFile), db.oldIndividuals);
  EXPECT_FALSE(db.dir.exists(kNewNameFile));
  EXPECT_FALSE(db.dir.exists(kJournalFile));
}

TEST_F(RecoveryAfterHalfARenameTest, WithAnotherNewFileNotWholeStopsAndChangesNothing) {
  const std::string newName = newNameFileOfARun();
  DatabaseDir db;
  leaveNameFileUnderBothNames(db, newName);
  db.dir.write(kNewMarriageFile, db.newMarriages.substr(0, 10));
  const auto before = db.dir.snapshot();
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, kExitStopped);
  EXPECT_TRUE(contains(outcome.shown, "neither be finished nor undone")) << outcome.shown;
  EXPECT_EQ(db.dir.snapshot(), before);
}

// A journal that makes the first originals, with the sizes of the fixture's
// files and the identity of the files now under the names given (a copy or
// its .ORG name).
ReplacementJournal journalMakingOriginals(const DatabaseDir& db, int32_t keptNames,
                                          const std::array<const char*, 3>& copies) {
  RunState s;
  s.keptNameCount = keptNames;
  db.describeTo(s);
  ReplacementJournal plan = plannedNewFiles(s);
  plan.makesOriginals = true;
  plan.originalSizes = {static_cast<int64_t>(db.oldName.size()), static_cast<int64_t>(db.oldIndividuals.size()),
                        static_cast<int64_t>(db.oldMarriages.size())};
  auto fs = makeHostFileSystem("/");
  for (size_t i = 0; i < copies.size(); ++i) {
    FileInfo info;
    EXPECT_EQ(fs->fileInfo(db.dir.file(copies[i]), &info), 0) << copies[i];
    plan.originalDevices[i] = info.device;
    plan.originalInodes[i] = info.inode;
  }
  return plan;
}

// The copies for the first originals are renamed before any database file;
// a kill in the middle of such a rename made by link and unlink leaves one
// file under both names. Nothing of the sets has moved, so the replacement
// is undone and the copies go under both names.
TEST_F(RecoveryAfterHalfARenameTest, FirstOriginalUnderBothNamesGoesWithTheUndoneReplacement) {
  const std::string newName = newNameFileOfARun();
  DatabaseDir db;
  db.dir.write(kNewNameFile, newName);
  db.dir.write("NAME2.ORG", db.oldName);
  db.dir.write("INDIV2.ORT", db.oldIndividuals);
  std::filesystem::create_hard_link(db.dir.file("INDIV2.ORT"), db.dir.file("INDIV2.ORG"));
  db.dir.write("MARR2.ORT", db.oldMarriages);
  const auto plan = journalMakingOriginals(db, static_cast<int32_t>(newName.size() / kNameRecordLength) - 1,
                                           {"NAME2.ORG", "INDIV2.ORT", "MARR2.ORT"});
  db.dir.write(kJournalFile, encodeJournal(plan));
  const Outcome outcome = recover(db);
  EXPECT_EQ(outcome.status, -1);
  EXPECT_TRUE(contains(outcome.shown, kUndone)) << outcome.shown;
  EXPECT_TRUE(db.allOriginal());
  EXPECT_TRUE(db.noFirstOriginals());
  EXPECT_EQ(db.dir.read(kNewNameFile), newName);
  EXPECT_FALSE(db.dir.exists(kJournalFile));
}

// An .ORG file that is not the copy the journal records is not what the
// replacement leaves (a copy beside a different file, or a set that was
// there before the journal): nothing is touched, the .ORG file least of all.
TEST_F(RecoveryTest, FirstOriginalThatIsNotTheRecordedCopyStopsAndChangesNothing) {
  struct Case {
    const char* label;
    bool copyBeside;
  };
  for (const Case& c : {Case{"a different copy beside it", true}, Case{"a set from before", false}}) {
    SCOPED_TRACE(c.label);
    DatabaseDir db;
    db.dir.write("NAME2.ORT", db.oldName);
    db.dir.write("INDIV2.ORT", db.oldIndividuals);
    db.dir.write("MARR2.ORT", db.oldMarriages);
    const auto plan = journalMakingOriginals(db, 4, {"NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"});
    db.dir.write(kNewNameFile, std::string(plan.newFileSizes[kNameSet], 'N'));
    db.dir.write(kJournalFile, encodeJournal(plan));
    db.dir.write("NAME2.ORG", "a set from before");
    if (!c.copyBeside) std::remove(db.dir.file("NAME2.ORT").c_str());
    const auto before = db.dir.snapshot();
    const Outcome outcome = recover(db);
    EXPECT_EQ(outcome.status, kExitStopped);
    EXPECT_TRUE(contains(outcome.shown, "NAME2.ORG is not the copy it made beside NAME2.ORT")) << outcome.shown;
    EXPECT_EQ(db.dir.snapshot(), before);
  }
}

}  // namespace
}  // namespace kinlex
