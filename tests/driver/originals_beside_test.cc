// The file work beside the run, in whole headless runs: the copies for the
// .ORG set made on the file-work thread from the loading on, taken by the
// replacement instead of a second copy, the same files and screens as a
// run that makes them in the replacement, every failing call of that
// thread's file system leaving the run as it is without them, and every
// end of the run before the replacement stopping the making and removing
// what it made; the looks at the loaded files beside the run refusing a
// changed file as the looks in turn do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "copies_ahead_run.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "rebuild/originals_beside.h"
#include "support/fault_enumeration.h"
#include "support/temp_dir.h"
#include "support/thread_waits.h"

namespace kinlex {
namespace {

using namespace testing;
using namespace copies_ahead_run;

// The file system the making beside works through: each one the run makes
// passes every call to `logged` (which logs it and fails it where a fault
// is set), over a host file system of its own, never the run's.
struct FilesBeside {
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  FaultyFileSystem logged{*host};
  std::function<std::unique_ptr<FileSystem>()> factory() {
    return [this] { return std::make_unique<FaultyFileSystem>(static_cast<FileSystem&>(logged)); };
  }
};

// A browser that, at its first question whether a key waits, waits until
// the making beside has returned: then every run makes the copies whole
// before its keys.
void untilTheMakingReturned(RunState& state) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (originalsBesideUnderWay(state) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_FALSE(originalsBesideUnderWay(state)) << "the making beside did not return within a minute";
}

RunRecord runBeside(const TempDir& dir, FilesBeside& beside, const std::vector<int>& browser,
                    const std::vector<Fault>& faults = {},
                    const std::function<void(RunState&)>& atAsk = untilTheMakingReturned) {
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  FaultyFileSystem fs(*host);
  for (const Fault& fault : faults) fs.addFault(fault);
  return runOn(dir, fs, browser, atAsk, beside.factory());
}

class OriginalsBesideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!enoughProcessors()) GTEST_SKIP() << "one processor: the copies are made in the idle time";
    writeDatabase(dir_);
  }
  TempDir dir_;
};

const std::vector<int> kKeys = {kKeyDown, kKeyUp, kKeyEsc};

// Made beside the run, the copies are the replacement's: one copy each,
// made, forced to disk and noted through the file system beside, only read
// once more through the run's; the same files, .ORG set, screens and
// summary as the run that copies the files in the replacement.
TEST_F(OriginalsBesideTest, CopiesMadeBesideTheRunAreTakenByTheReplacement) {
  const auto loaded = dir_.snapshot();
  const RunRecord plain = runOn(dir_, kKeys);
  ASSERT_EQ(plain.status, 0);

  TempDir dir;
  writeDatabase(dir);
  FilesBeside beside;
  const RunRecord made = runBeside(dir, beside, kKeys);
  ASSERT_EQ(made.status, 0);
  expectSameRun(made, plain);
  for (const auto& [name, bytes] : loaded) {
    const std::string base = name.substr(0, name.find('.'));
    EXPECT_EQ(made.files.at(base + ".ORG"), bytes) << base;
    EXPECT_EQ(made.files.at(base + ".OLD"), bytes) << base;
  }
  expectNoDrafts(made);
  const std::vector<std::string>& besideLog = beside.logged.log();
  for (const char* draft : kDrafts) {
    SCOPED_TRACE(draft);
    for (const char* operation : {"write", "sync", "permissions"}) {
      EXPECT_EQ(callsOf(besideLog, operation, draft), 1) << operation << " beside";
      EXPECT_EQ(callsOf(made.log, operation, draft), 0) << operation << " by the run";
    }
    EXPECT_EQ(callsOf(made.log, "open", draft), 1) << "read by the replacement";
    EXPECT_GE(callsOf(made.log, "read", draft), 1) << "read by the replacement";
  }
}

// Every call of the making beside that can fail, failed in turn: the
// making gives up without a word and the replacement makes the copies
// itself; the run leaves the files, screens and summary of the run that
// makes them in the replacement.
TEST_F(OriginalsBesideTest, EveryFailingCallOfTheMakingBesideLeavesTheSameRun) {
  const RunRecord plain = runOn(dir_, kKeys);
  ASSERT_EQ(plain.status, 0);
  FilesBeside clean;
  // The making's calls: those before the browser's first question, which
  // waits for it (the looks at the loaded files come after, through file
  // systems of the same kind).
  size_t makingCalls = 0;
  {
    TempDir dir;
    writeDatabase(dir);
    const RunRecord run = runBeside(dir, clean, kKeys, {}, [&](RunState& state) {
      untilTheMakingReturned(state);
      if (makingCalls == 0) makingCalls = clean.logged.log().size();
    });
    ASSERT_EQ(run.status, 0);
  }
  const auto faults = faultsBetween(clean.logged.log(), 0, makingCalls);
  // The look for a .ORG set; open, permissions, the file's permissions,
  // read, write and close of each file; sync, size, close and what it is of
  // each copy.
  ASSERT_GE(faults.size(), 3u * 10);
  for (const char* operation : {"open", "read", "write", "close", "sync", "size", "fileinfo", "permissions"})
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const auto& f) {
      return f.first.operation == operation;
    })) << operation;
  for (const auto& [fault, call] : faults) {
    SCOPED_TRACE(call);
    TempDir dir;
    writeDatabase(dir);
    FilesBeside beside;
    beside.logged.addFault(fault);
    const RunRecord run = runBeside(dir, beside, kKeys);
    expectSameRun(run, plain);
    expectNoDrafts(run);
    // The replacement made each copy through the run's file system.
    for (const char* draft : kDrafts) EXPECT_EQ(callsOf(run.log, "write", draft), 1) << draft;
  }
}

// Every way the run ends before the replacement takes the copies, once
// they are made and while they may still be being made (a database whose
// INDIV2.DAT is many pieces, keys at once): the making stops, the copies
// go, and the run shows what the same run without them shows.
TEST_F(OriginalsBesideTest, EveryEndOfTheRunBeforeTheReplacementRemovesTheCopies) {
  const std::vector<Ending> endings = endingsBeforeTheReplacement();
  for (const Ending& ending : endings) {
    for (bool whileMade : {false, true}) {
      SCOPED_TRACE(std::string(ending.name) + (whileMade ? ", keys at once" : ", the copies made first"));
      const int individuals = whileMade ? 40000 : 4;
      TempDir plainDir;
      writeDatabase(plainDir, individuals);
      const RunRecord plain = [&] {
        std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
        FaultyFileSystem fs(*host);
        for (const Fault& fault : ending.faults) fs.addFault(fault);
        return runOn(plainDir, fs, ending.keys);
      }();
      EXPECT_EQ(plain.status, ending.status) << flow(plain.screens.back());
      TempDir dir;
      writeDatabase(dir, individuals);
      FilesBeside beside;
      const RunRecord run = runBeside(dir, beside, ending.keys, ending.faults,
                                      whileMade ? std::function<void(RunState&)>() : untilTheMakingReturned);
      expectSameRun(run, plain);
      expectNoDrafts(run);
      if (!whileMade) {
        EXPECT_EQ(callsOf(beside.logged.log(), "sync", "MARR2.ORT"), 1) << "the copies were made";
      }
    }
  }
}

// A database file changed while the browser waits: the look at the loaded
// files beside the re-ordering refuses the run as the look in turn does,
// and the copies made beside go.
TEST_F(OriginalsBesideTest, AFileChangedUnderTheRunIsRefusedAsWithoutWorkBeside) {
  const auto appendOne = [](const TempDir& dir) {
    std::ofstream(dir.file("MARR2.DAT"), std::ios::binary | std::ios::app) << std::string(kMarriageRecordLength, ' ');
  };
  const std::vector<int> keys = {kKeyDown, kKeyEsc, kKeyEnter};
  bool appended = false;
  const RunRecord plain = runOn(dir_, keys, [&](RunState&) {
    if (!appended) appendOne(dir_);
    appended = true;
  });
  ASSERT_EQ(plain.status, kExitRefused);
  TempDir dir;
  writeDatabase(dir);
  FilesBeside beside;
  appended = false;
  const RunRecord run = runBeside(dir, beside, keys, {}, [&](RunState& state) {
    untilTheMakingReturned(state);
    if (!appended) appendOne(dir);
    appended = true;
  });
  EXPECT_EQ(run.status, plain.status);
  EXPECT_EQ(run.files, plain.files);
  // The message, written over the screen of the phase that runs beside the
  // look (the re-ordering's, which the look in turn comes before).
  const auto message = [](const std::vector<std::string>& screen) {
    const auto prompt = std::find_if(screen.begin(), screen.end(),
                                     [](const std::string& row) { return contains(row, "Hit any key to continue."); });
    return std::vector<std::string>(screen.begin(), prompt == screen.end() ? prompt : prompt + 1);
  };
  EXPECT_EQ(message(run.screens.back()), message(plain.screens.back()));
  EXPECT_TRUE(contains(flow(run.screens.back()), "MARR2.DAT has been changed since KINLEX read it"))
      << flow(run.screens.back());
  expectNoDrafts(run);
  EXPECT_GE(callsOf(beside.logged.log(), "read", "MARR2.DAT"), 2) << "copied and looked at beside";
}

}  // namespace
}  // namespace kinlex
