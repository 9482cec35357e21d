// Going back to the kept files: the .OLD set swapped with the .DAT set, the
// originals copied into place; the refusals; every failable call failed in
// turn and a crash at every change, each leaving every set whole.
#include "rebuild/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "dbtools/generator.h"
#include "dbtools/set_verdict.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "rebuild/journal.h"
#include "rebuild/recovery.h"
#include "replacement_run.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::contains;
using testing::Crash;
using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::TempDir;

// The bytes of a sound generated database.
std::array<std::string, 3> soundDatabase(uint64_t seed, int32_t names) {
  dbtools::GeneratorSettings settings;
  settings.nameCount = names;
  settings.individualCount = names * 2;
  settings.marriageCount = names / 2;
  settings.seed = seed;
  dbtools::DatabaseFiles files;
  EXPECT_EQ(dbtools::generateDatabase(settings, files), 0);
  auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  return {text(files.names), text(files.individuals), text(files.marriages)};
}

// A database directory with three sound sets, each of its own bytes: the
// current files (.DAT), the previous ones (.OLD) and the originals (.ORG).
struct RestoreDir {
  TempDir dir;
  std::string dataPath = testing::dosDirectory(dir.path());
  std::array<std::string, 3> current = soundDatabase(11, 14);
  std::array<std::string, 3> previous = soundDatabase(12, 10);
  std::array<std::string, 3> original = soundDatabase(13, 17);

  explicit RestoreDir(bool withPrevious = true, bool withOriginal = true) {
    write(&RestoreNames::current, current);
    if (withPrevious) write(&RestoreNames::previous, previous);
    if (withOriginal) write(&RestoreNames::original, original);
  }
  void write(const char* RestoreNames::*role, const std::array<std::string, 3>& bytes) const {
    for (size_t i = 0; i < 3; ++i) dir.write(kRestoreNames[i].*role, bytes[i]);
  }
  // The set of a role, a file that is missing read as "(missing)".
  std::array<std::string, 3> set(const char* RestoreNames::*role) const {
    std::array<std::string, 3> bytes;
    for (size_t i = 0; i < 3; ++i) {
      const char* name = kRestoreNames[i].*role;
      bytes[i] = dir.exists(name) ? dir.read(name) : "(missing)";
    }
    return bytes;
  }
  // The files of another directory in place of its own.
  void takeFilesOf(const RestoreDir& other) const {
    for (const auto& [name, bytes] : dir.snapshot()) std::remove(dir.file(name).c_str());
    for (const auto& [name, bytes] : other.dir.snapshot()) dir.write(name, bytes);
  }
  // No file of the restore's own is left, nor a journal.
  void expectNoLeftovers() const {
    for (const RestoreNames& names : kRestoreNames)
      for (const char* name : {names.swapped, names.copy, names.doomed}) EXPECT_FALSE(dir.exists(name)) << name;
    for (const char* name : {kSwapMarkerFile, kJournalFile, kJournalDraftFile})
      EXPECT_FALSE(dir.exists(name)) << name;
  }
};

RestoreOutcome restore(const RestoreDir& db, FileSystem& fs, RestoreKind kind) {
  return restoreDatabase(fs, db.dataPath, db.dir.path(), kind, dbtools::setDamage);
}

// The start-up recovery on a fresh file system; the screen shown, if any.
std::string recoverAtStart(const RestoreDir& db, FileSystem* through = nullptr) {
  const testing::StartRecovery outcome = testing::recoverAtStart(db.dataPath, through);
  EXPECT_EQ(outcome.status, -1) << testing::screenDump();
  return outcome.shown;
}

class RestoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
};

TEST_F(RestoreTest, SwapTwiceGivesBackTheSameBytes) {
  RestoreDir db(true, false);
  const auto before = db.dir.snapshot();
  RestoreOutcome outcome = restore(db, *host, RestoreKind::PreviousSet);
  ASSERT_EQ(outcome.status, RestoreOutcome::Done) << outcome.message;
  EXPECT_EQ(db.set(&RestoreNames::current), db.previous);
  EXPECT_EQ(db.set(&RestoreNames::previous), db.current);
  db.expectNoLeftovers();
  EXPECT_TRUE(contains(outcome.message, "Running the same command again swaps them back.")) << outcome.message;

  outcome = restore(db, *host, RestoreKind::PreviousSet);
  ASSERT_EQ(outcome.status, RestoreOutcome::Done) << outcome.message;
  EXPECT_EQ(db.dir.snapshot(), before);
}

TEST_F(RestoreTest, OriginalsAreCopiedIntoPlaceAndTheCurrentFilesBecomeTheOldSet) {
  for (bool withPrevious : {true, false}) {
    SCOPED_TRACE(withPrevious ? "with an .OLD set" : "without one");
    RestoreDir db(withPrevious);
    const RestoreOutcome outcome = restore(db, *host, RestoreKind::OriginalSet);
    ASSERT_EQ(outcome.status, RestoreOutcome::Done) << outcome.message;
    EXPECT_EQ(db.set(&RestoreNames::current), db.original);
    EXPECT_EQ(db.set(&RestoreNames::previous), db.current);
    EXPECT_EQ(db.set(&RestoreNames::original), db.original);  // the originals' set stays
    db.expectNoLeftovers();
  }
}

// The copies of the originals take the permissions of the files they
// replace, not those of the originals: never readable by more users.
TEST_F(RestoreTest, TheOriginalsPutBackKeepThePermissionsOfTheFilesTheyReplace) {
  RestoreDir db;
  for (const RestoreNames& names : kRestoreNames) {
    ASSERT_EQ(::chmod(db.dir.file(names.current).c_str(), 0600), 0);
    ASSERT_EQ(::chmod(db.dir.file(names.original).c_str(), 0644), 0);
  }
  ASSERT_EQ(restore(db, *host, RestoreKind::OriginalSet).status, RestoreOutcome::Done);
  for (const RestoreNames& names : kRestoreNames) {
    struct stat info {};
    ASSERT_EQ(::stat(db.dir.file(names.current).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << names.current;
    ASSERT_EQ(::stat(db.dir.file(names.original).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << names.original;
  }
}

// Each refusal leaves every file as it was and says why.
TEST_F(RestoreTest, IncompleteOrDamagedSetsAreRefusedWithNothingChanged) {
  struct Case {
    const char* label;
    RestoreKind kind;
    std::function<void(const RestoreDir&)> spoil;
    const char* told;
  };
  auto removeFile = [](const char* name) {
    return [name](const RestoreDir& db) { std::remove(db.dir.file(name).c_str()); };
  };
  auto shorten = [](const char* name) {
    return [name](const RestoreDir& db) {
      std::string bytes = db.dir.read(name);
      db.dir.write(name, bytes.substr(0, bytes.size() - 92));
    };
  };
  auto add = [](const char* name) { return [name](const RestoreDir& db) { db.dir.write(name, "x"); }; };
  const std::vector<Case> cases = {
      {"an .OLD file missing", RestoreKind::PreviousSet, removeFile("MARR2.OLD"), "MARR2.OLD missing"},
      {"a .DAT file missing", RestoreKind::PreviousSet, removeFile("NAME2.DAT"), "NAME2.DAT missing"},
      {"a damaged .OLD set", RestoreKind::PreviousSet, shorten("INDIV2.OLD"), "are damaged"},
      {"an .ORG file missing", RestoreKind::OriginalSet, removeFile("INDIV2.ORG"), "INDIV2.ORG missing"},
      {"a damaged .ORG set", RestoreKind::OriginalSet, shorten("INDIV2.ORG"), "are damaged"},
      {"a .DAT file missing before the originals", RestoreKind::OriginalSet, removeFile("MARR2.DAT"),
       "MARR2.DAT missing"},
      {"a journal of another run", RestoreKind::PreviousSet, add(kJournalFile), "Start KINLEX in this directory"},
      {"a file the swap makes", RestoreKind::PreviousSet, add("INDIV2.SWP"), "INDIV2.SWP is there"},
      {"a file the originals' restore deletes", RestoreKind::OriginalSet, add("NAME2.DEL"), "NAME2.DEL is there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RestoreDir db;
    c.spoil(db);
    const auto before = db.dir.snapshot();
    FaultyFileSystem fs(*host);
    const RestoreOutcome outcome = restore(db, fs, c.kind);
    EXPECT_EQ(outcome.status, RestoreOutcome::Refused);
    EXPECT_TRUE(contains(outcome.message, c.told)) << outcome.message;
    EXPECT_TRUE(contains(outcome.message, "Nothing has been changed."));
    EXPECT_TRUE(contains(outcome.logLine, "refused: ")) << outcome.logLine;
    EXPECT_EQ(db.dir.snapshot(), before);
    EXPECT_EQ(fs.count("rename") + fs.count("delete") + fs.count("write"), 0);
  }
}

TEST_F(RestoreTest, WhatAnInterruptedCopyingLeftIsRemovedFirst) {
  RestoreDir db;
  db.dir.write("NAME2.RST", "half a copy");
  db.dir.write(kSwapMarkerFile, "");
  const RestoreOutcome outcome = restore(db, *host, RestoreKind::OriginalSet);
  ASSERT_EQ(outcome.status, RestoreOutcome::Done) << outcome.message;
  EXPECT_EQ(db.set(&RestoreNames::current), db.original);
  db.expectNoLeftovers();
}

// Where the files may stand after any failure or crash: each set whole, as
// before the restore or as after it, never a mix; the originals untouched.
void expectBeforeOrAfter(const RestoreDir& db, RestoreKind kind, bool* after) {
  const auto current = db.set(&RestoreNames::current);
  const auto previous = db.set(&RestoreNames::previous);
  const auto& incoming = kind == RestoreKind::PreviousSet ? db.previous : db.original;
  const bool asBefore = current == db.current && previous == db.previous;
  const bool asAfter = current == incoming && previous == db.current;
  EXPECT_TRUE(asBefore || asAfter) << "the .DAT and .OLD sets are not whole";
  EXPECT_EQ(db.set(&RestoreNames::original), db.original);
  *after = asAfter;
}

// The calls of a whole restore, each as the fault that fails it.
std::vector<std::pair<Fault, std::string>> faultsOfARestore(RestoreKind kind) {
  RestoreDir db;
  auto host = makeHostFileSystem("/");
  FaultyFileSystem fs(*host);
  EXPECT_EQ(restore(db, fs, kind).status, RestoreOutcome::Done);
  auto faults = testing::faultForEachCall(fs.log());
  // And each copy's taking of the permissions of the file it replaces.
  int permissions = 0;
  for (const std::string& call : fs.log())
    if (call.rfind("permissions ", 0) == 0) faults.push_back({{"permissions", "", ++permissions, EIO}, call});
  EXPECT_EQ(permissions, kind == RestoreKind::OriginalSet ? 3 : 0);
  return faults;
}

// Every call fails once, in turn: the restore says so and why, and the files
// are as before it (undone), or, for the tidying after the last rename, as
// after it; a journal left behind is finished by the next start.
TEST_F(RestoreTest, EveryFailingCallLeavesEverySetWhole) {
  for (RestoreKind kind : {RestoreKind::PreviousSet, RestoreKind::OriginalSet}) {
    const auto faults = faultsOfARestore(kind);
    ASSERT_GT(faults.size(), 25u);
    int undone = 0;
    for (const auto& [fault, call] : faults) {
      SCOPED_TRACE(restorePurpose(kind) + ": " + call + " (call " + std::to_string(fault.occurrence) + ")");
      RestoreDir db;
      FaultyFileSystem fs(*host);
      fs.addFault(fault);
      const RestoreOutcome outcome = restore(db, fs, kind);
      bool after = false;
      expectBeforeOrAfter(db, kind, &after);
      if (outcome.status == RestoreOutcome::Done) {
        // Only the tidying after the last rename can fail so late.
        EXPECT_TRUE(after);
        EXPECT_TRUE(contains(outcome.message, "Input/output error")) << outcome.message;
        EXPECT_TRUE(contains(outcome.message, "tidies up")) << outcome.message;
      } else {
        ASSERT_EQ(outcome.status, RestoreOutcome::Failed) << outcome.message;
        EXPECT_FALSE(after);
        EXPECT_TRUE(contains(outcome.message, "Input/output error")) << outcome.message;
        EXPECT_TRUE(contains(outcome.logLine, "failed: ")) << outcome.logLine;
        ++undone;
      }
      recoverAtStart(db);
      bool afterRecovery = false;
      expectBeforeOrAfter(db, kind, &afterRecovery);
      EXPECT_EQ(afterRecovery, after);
      db.expectNoLeftovers();
    }
    EXPECT_GT(undone, 15);
  }
}

// The restore stopped dead at every change of the disk; the next start
// finishes it once its journal is there, and leaves the files as they were
// before that. A recovery stopped dead is itself run again.
TEST_F(RestoreTest, ACrashAtAnyMomentIsFinishedOrLeavesNothingChanged) {
  for (RestoreKind kind : {RestoreKind::PreviousSet, RestoreKind::OriginalSet}) {
    int total = 0;
    {
      RestoreDir db;
      FaultyFileSystem fs(*host);
      ASSERT_EQ(restore(db, fs, kind).status, RestoreOutcome::Done);
      total = fs.changesSoFar();
    }
    ASSERT_GT(total, 12);
    int finished = 0;
    for (int n = 1; n < total; ++n) {
      SCOPED_TRACE(restorePurpose(kind) + ": crash after " + std::to_string(n) + " of " + std::to_string(total));
      RestoreDir db;
      {
        FaultyFileSystem fs(*host);
        fs.crashAfter(n, [] { throw Crash{}; });
        EXPECT_THROW(restore(db, fs, kind), Crash);
      }
      const bool journalled = db.dir.exists(kJournalFile);
      // Once for each change of the recovery, stopped there, then whole.
      for (int m = 1;; ++m) {
        RestoreDir copy;  // the same files, to stop this recovery at change m
        copy.takeFilesOf(db);
        FaultyFileSystem fs(*host);
        fs.crashAfter(m, [] { throw Crash{}; });
        bool crashed = false;
        try {
          recoverAtStart(copy, &fs);
        } catch (const Crash&) {
          crashed = true;
        }
        if (crashed) recoverAtStart(copy);
        bool after = false;
        expectBeforeOrAfter(copy, kind, &after);
        copy.expectNoLeftovers();
        if (!crashed) break;
        ASSERT_LT(m, 40);
      }
      const std::string shown = recoverAtStart(db);
      bool after = false;
      expectBeforeOrAfter(db, kind, &after);
      db.expectNoLeftovers();
      if (journalled) {
        EXPECT_TRUE(after);
        EXPECT_TRUE(contains(shown, "An interrupted " + restorePurpose(kind) + " was completed.")) << shown;
        ++finished;
      } else {
        EXPECT_EQ(shown, "");
      }
    }
    EXPECT_GE(finished, 9);
  }
}

// A journal whose plan is whole and sound but not one a restore makes (it
// would delete the originals or rename them away) is never
// carried out: the start stops with nothing changed.
TEST_F(RestoreTest, APlanNoRestoreMakesStopsTheStartWithNothingChanged) {
  const std::string purpose = restorePurpose(RestoreKind::PreviousSet);
  FilePlan swapWithOtherPurpose = swapPlan();
  swapWithOtherPurpose.purpose = "restore of everything";
  const std::vector<std::pair<const char*, FilePlan>> cases = {
      {"deleting the originals", {purpose, {{PlanStep::Kind::Delete, "NAME2.ORG", ""}}}},
      {"renaming the originals away", {purpose, {{PlanStep::Kind::Rename, "NAME2.ORG", "NAME2.SWP"}}}},
      {"the swap under another purpose", swapWithOtherPurpose},
  };
  for (const auto& [label, plan] : cases) {
    SCOPED_TRACE(label);
    ASSERT_TRUE(planIsSound(plan));
    EXPECT_FALSE(isRestorePlan(plan));
    RestoreDir db;
    ASSERT_EQ(writePlanJournal(*host, db.dataPath, plan), 0);
    const auto before = db.dir.snapshot();
    RunState state;
    state.files = host.get();
    state.dataPath = db.dataPath;
    HeadlessConsole console;
    console.keys({kKeyEnter});
    EXPECT_EQ(runUntilExit([&] { recoverInterruptedReplacement(state); }), kExitStopped);
    EXPECT_TRUE(contains(testing::screenDump(), "no restore of"))
        << testing::screenDump();
    EXPECT_TRUE(contains(testing::screenDump(), "Nothing has been changed."));
    EXPECT_EQ(db.dir.snapshot(), before);
  }
  // Every plan a restore makes is one.
  EXPECT_TRUE(isRestorePlan(swapPlan()));
  for (int present = 0; present < 8; ++present)
    EXPECT_TRUE(isRestorePlan(originalsPlan({(present & 1) != 0, (present & 2) != 0, (present & 4) != 0})));
}

TEST_F(RestoreTest, FilesInAStateThePlanNeverLeavesStopTheStartWithNothingChanged) {
  RestoreDir db(true, false);
  ASSERT_EQ(writePlanJournal(*host, db.dataPath, swapPlan()), 0);
  std::remove(db.dir.file("INDIV2.OLD").c_str());
  const auto before = db.dir.snapshot();
  auto fs = makeHostFileSystem("/");
  RunState state;
  state.files = fs.get();
  state.dataPath = db.dataPath;
  HeadlessConsole console;
  console.keys({kKeyEnter});
  EXPECT_EQ(runUntilExit([&] { recoverInterruptedReplacement(state); }), kExitStopped);
  EXPECT_TRUE(contains(testing::screenDump(), "INDIV2.OLD missing")) << testing::screenDump();
  EXPECT_TRUE(contains(testing::screenDump(), "Nothing has been changed."));
  EXPECT_EQ(db.dir.snapshot(), before);
}

}  // namespace
}  // namespace kinlex
