// The copies for the .ORG set made in the name browser's idle time, in whole
// headless runs: taken by the replacement instead of a second copy, the
// same files and screens as a run without a pause, removed by every end of
// the run that does not take them, and every failing call and every crash
// while they are made leaving the run as it is without them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "copies_ahead_run.h"
#include "driver/run.h"
#include "layout/formats.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "rebuild/journal.h"
#include "store/virtual_array.h"
#include "support/fault_enumeration.h"
#include "support/headless_console.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using namespace testing;
using namespace copies_ahead_run;

class OriginalsAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { writeDatabase(dir_); }
  TempDir dir_;
};

// The run without a pause makes the copies in the replacement, as it
// always did; with a pause they are made in the browser, and the
// replacement takes them: one copy each, no second, and the same files,
// .ORG set, screens and summary.
TEST_F(OriginalsAheadTest, CopiesMadeInAPauseAreTakenByTheReplacement) {
  const auto loaded = dir_.snapshot();
  const RunRecord plain = runOn(dir_, {kKeyDown, kKeyUp, kKeyEsc});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.asks, 3) << "no pause: a key waits at each question";

  TempDir paused;
  writeDatabase(paused);
  const RunRecord ahead = runOn(paused, {kPause, kLongPause, kKeyDown, kKeyUp, kKeyEsc});
  ASSERT_EQ(ahead.status, 0);
  expectSameRun(ahead, plain);
  for (const auto& [name, bytes] : loaded) {
    const std::string base = name.substr(0, name.find('.'));
    EXPECT_EQ(ahead.files.at(base + ".ORG"), bytes) << base;
    EXPECT_EQ(ahead.files.at(base + ".OLD"), bytes) << base;
  }
  expectNoDrafts(ahead);

  const size_t newFiles = firstCall(plain.log, "open", "NAME2.NEW");
  for (const char* draft : kDrafts) {
    SCOPED_TRACE(draft);
    // Without a pause: made after the new files, in the replacement.
    EXPECT_GT(firstCall(plain.log, "write", draft), newFiles);
    EXPECT_EQ(callsOf(plain.log, "write", draft), 1);
    // With one: made, forced to disk and noted in the browser's idle time,
    // then only read once more by the replacement, never written again.
    EXPECT_GE(firstCall(ahead.log, "open", draft), ahead.firstAsk);
    for (const char* operation : {"write", "sync", "permissions"}) {
      EXPECT_EQ(callsOf(ahead.log, operation, draft), 1) << operation;
      EXPECT_LT(firstCall(ahead.log, operation, draft), ahead.lastAsk) << operation;
    }
    EXPECT_EQ(callsOf(ahead.log, "open", draft), 2) << "made, and read at the replacement";
    EXPECT_GT(firstCall(ahead.log, "read", draft), firstCall(ahead.log, "open", "NAME2.NEW"));
  }
}

// A pause too short for the copies (here: one slice, the index not even
// complete), or copies begun and not finished before Esc: the replacement
// makes them itself, emptying what was begun, and the run is the one
// without a pause.
TEST_F(OriginalsAheadTest, CopiesNotFinishedInThePauseAreMadeByTheReplacement) {
  TempDir larger;
  writeDatabase(larger, 12000);  // INDIV2.DAT of 1.1 MB: several pieces
  const RunRecord plain = runOn(larger, {kKeyEsc});
  ASSERT_EQ(plain.status, 0);
  // Pieces of the copy as the pause lets them be made, from none to all.
  for (int pause : {1, 2, 3, 4, 5, 6, 8, 12, kLongPause}) {
    SCOPED_TRACE(pause);
    TempDir dir;
    writeDatabase(dir, 12000);
    const RunRecord ahead = runOn(dir, {kPause, pause, kKeyEsc});
    expectSameRun(ahead, plain);
    expectNoDrafts(ahead);
    if (pause == kLongPause) {
      // Complete: taken, every piece written in the browser.
      const size_t newFiles = firstCall(ahead.log, "open", "NAME2.NEW");
      // 12,001 records of 92 bytes in pieces of 64 KiB.
      EXPECT_EQ(callsOf(ahead.log, "write", "INDIV2.ORT"), (12001 * kIndividualRecordLength + 65535) / 65536);
      for (const char* draft : kDrafts) {
        EXPECT_EQ(callsOf(ahead.log, "sync", draft), 1) << draft;
        EXPECT_LT(firstCall(ahead.log, "sync", draft), newFiles) << draft;
        EXPECT_EQ(firstCall(ahead.log, "write", draft, newFiles), ahead.log.size()) << draft;
      }
    }
  }
}

// Copies made ahead, then changed or replaced before the replacement (by
// anyone: the run never writes them again), or a database file whose
// permissions changed since they were given to the copy: not taken; the
// replacement copies the files as they are, so the .ORG set holds the
// loaded bytes with the file's permissions of the moment.
struct Tampering {
  const char* name;
  std::function<void(const TempDir&)> change;
};

TEST_F(OriginalsAheadTest, CopiesChangedSinceTheyWereMadeAreMadeAgain) {
  const auto loaded = dir_.snapshot();
  const std::vector<Tampering> cases = {
      {"one byte of a copy changed, its time of last change put back",
       [](const TempDir& dir) {
         const std::string path = dir.file("INDIV2.ORT");
         struct stat before {};
         ASSERT_EQ(::stat(path.c_str(), &before), 0);
         std::string bytes = dir.read("INDIV2.ORT");
         bytes[200] = static_cast<char>(bytes[200] ^ 1);
         dir.write("INDIV2.ORT", bytes);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
      {"a copy written again with the same bytes",
       [](const TempDir& dir) { dir.write("MARR2.ORT", dir.read("MARR2.ORT")); }},
      {"a copy replaced by another file of the same bytes",
       [](const TempDir& dir) {
         const std::string bytes = dir.read("NAME2.ORT");
         ASSERT_EQ(std::remove(dir.file("NAME2.ORT").c_str()), 0);
         dir.write("NAME2.ORT", bytes);
       }},
      {"a copy shortened",
       [](const TempDir& dir) {
         const std::string bytes = dir.read("NAME2.ORT");
         dir.write("NAME2.ORT", bytes.substr(0, bytes.size() - 1));
       }},
      {"a copy removed", [](const TempDir& dir) { ASSERT_EQ(std::remove(dir.file("MARR2.ORT").c_str()), 0); }},
      {"the permissions of a database file changed",
       [](const TempDir& dir) { ASSERT_EQ(::chmod(dir.file("INDIV2.DAT").c_str(), 0600), 0); }},
  };
  for (const Tampering& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeDatabase(dir);
    bool changed = false;
    const RunRecord run = runOn(dir, {kPause, kLongPause, kKeyDown, kKeyEsc}, [&](RunState& state) {
      if (changed || state.originalsAhead.stage != OriginalsAhead::Stage::Ready) return;
      changed = true;
      c.change(dir);
    });
    ASSERT_TRUE(changed) << "the copies were made ahead";
    EXPECT_EQ(run.status, 0);
    for (const auto& [name, bytes] : loaded) {
      const std::string base = name.substr(0, name.find('.'));
      EXPECT_EQ(run.files.at(base + ".ORG"), bytes) << base;
      struct stat made {
      }, current{};
      ASSERT_EQ(::stat(dir.file(base + ".ORG").c_str(), &made), 0);
      ASSERT_EQ(::stat(dir.file(base + ".DAT").c_str(), &current), 0);
      EXPECT_EQ(made.st_mode & 07777, current.st_mode & 07777) << base;
    }
    expectNoDrafts(run);
    // Made again by the replacement: a second write of each copy.
    for (const char* draft : kDrafts) EXPECT_EQ(callsOf(run.log, "write", draft), 2) << draft;
  }
}

// A database file changed before it is copied ahead: the copy is not the
// loaded file, so it is given up before any copy is forced to disk; or
// changed after the copies were made. Either way the look after the
// browser refuses the run as it does without a pause, and no copy is left.
TEST_F(OriginalsAheadTest, AFileChangedUnderTheRunLeavesNoCopy) {
  auto appendOne = [](const TempDir& dir) {
    std::ofstream(dir.file("MARR2.DAT"), std::ios::binary | std::ios::app) << std::string(kMarriageRecordLength, ' ');
  };
  TempDir plainDir;
  writeDatabase(plainDir);
  bool appended = false;
  const RunRecord plain = runOn(plainDir, {kKeyEsc, kKeyEnter}, [&](RunState&) {
    if (!appended) appendOne(plainDir);
    appended = true;
  });
  ASSERT_EQ(plain.status, kExitRefused);
  for (bool beforeTheCopy : {true, false}) {
    SCOPED_TRACE(beforeTheCopy ? "before the copy" : "after the copies were made");
    TempDir dir;
    writeDatabase(dir);
    appended = false;
    const RunRecord ahead =
        runOn(dir, {kPause, kLongPause, kKeyDown, kKeyUp, kKeyEsc, kKeyEnter}, [&](RunState& state) {
          if (appended || (!beforeTheCopy && state.originalsAhead.stage != OriginalsAhead::Stage::Ready)) return;
          appendOne(dir);
          appended = true;
        });
    EXPECT_EQ(ahead.status, plain.status);
    EXPECT_EQ(ahead.files, plain.files);
    EXPECT_EQ(ahead.screens.back(), plain.screens.back());
    expectNoDrafts(ahead);
    EXPECT_GE(callsOf(ahead.log, "write", "NAME2.ORT"), 1) << "the copies were begun";
    EXPECT_EQ(callsOf(ahead.log, "sync", ".ORT"), beforeTheCopy ? 0 : 3);
  }
}

// Every way the run ends without the replacement taking the copies made
// ahead removes them, and shows what the same run without a pause shows.
TEST_F(OriginalsAheadTest, EveryEndOfTheRunWithoutTheReplacementRemovesTheCopies) {
  const std::vector<Ending> endings = endingsBeforeTheReplacement();
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    std::vector<RunRecord> records;
    for (bool pause : {false, true}) {
      TempDir dir;
      writeDatabase(dir);
      std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
      FaultyFileSystem fs(*host);
      for (const Fault& fault : ending.faults) fs.addFault(fault);
      std::vector<int> keys = pause ? std::vector<int>{kPause, kLongPause} : std::vector<int>{};
      keys.insert(keys.end(), ending.keys.begin(), ending.keys.end());
      records.push_back(runOn(dir, fs, keys));
      EXPECT_EQ(records.back().status, ending.status) << flow(records.back().screens.back());
      expectNoDrafts(records.back());
    }
    EXPECT_GE(callsOf(records[1].log, "sync", "MARR2.ORT"), 1) << "the copies were made ahead";
    expectSameRun(records[1], records[0]);
  }
}

// A copy made ahead that cannot be removed when the run ends without the
// replacement: the failure is told on the screen (the run then ends as
// stopped), and the next start removes the copy left.
TEST_F(OriginalsAheadTest, ACopyThatCannotBeRemovedIsToldAndTheNextStartRemovesIt) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<Fault> faults;
  };
  const std::vector<Case> cases = {
      {"Alt-F5", {kKeyDown, kKeyAltF5, kKeyEnter}, {{"delete", "INDIV2.ORT", 1, EIO}}},
      {"a failure writing a new file",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"write", "MARR2.NEW", 1, ENOSPC}, {"delete", "INDIV2.ORT", 1, EIO}}},
  };
  const RunRecord plain = [] {
    TempDir dir;
    writeDatabase(dir);
    return runOn(dir, {kKeyEsc});
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeDatabase(dir);
    std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    for (const Fault& fault : c.faults) fs.addFault(fault);
    std::vector<int> keys = {kPause, kLongPause};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const RunRecord failed = runOn(dir, fs, keys);
    EXPECT_EQ(failed.status, kExitStopped);
    const std::string shown = flow(failed.screens.back());
    EXPECT_TRUE(contains(shown, "Could not delete <DIR>")) << shown;
    EXPECT_TRUE(contains(shown, "INDIV2.ORT: Input/output error")) << shown;
    EXPECT_TRUE(contains(shown, "The next start of KINLEX in this directory tidies up.")) << shown;
    EXPECT_EQ(failed.files.count("INDIV2.ORT"), 1u);
    EXPECT_EQ(failed.files.count("NAME2.ORT"), 0u);
    EXPECT_EQ(failed.files.count("MARR2.ORT"), 0u);
    for (const char* current : kCurrent) EXPECT_EQ(failed.files.count(current), 1u);

    // The next start: the copy left goes without a word, the run is one
    // of its own.
    const RunRecord next = runOn(dir, {kKeyEsc});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.screens, plain.screens);
    EXPECT_EQ(next.files, plain.files);
    expectNoDrafts(next);
  }
}

// Every call of the copies made ahead that can fail, failed in turn: the
// copies are given up without a word and the replacement makes them; the
// run leaves the files, screens and summary of the run with no failure.
// Then the same with the removal of the copy given up failing as well:
// the replacement empties and makes it again.
TEST_F(OriginalsAheadTest, EveryFailingCallOfTheCopiesMadeAheadLeavesTheSameRun) {
  const std::vector<int> keys = {kPause, kLongPause, kKeyDown, kKeyEsc};
  const RunRecord clean = runOn(dir_, keys);
  ASSERT_EQ(clean.status, 0);
  ASSERT_LT(clean.firstAsk, clean.lastAsk);
  const auto idleFaults = faultsBetween(clean.log, clean.firstAsk, clean.lastAsk);
  // Open, permissions, the file's permissions, read, write and close of each
  // file; sync, size, close and what it is of each copy.
  ASSERT_GE(idleFaults.size(), 3u * 10);
  for (const char* operation : {"open", "read", "write", "close", "sync", "size", "fileinfo", "permissions"})
    EXPECT_TRUE(std::any_of(idleFaults.begin(), idleFaults.end(), [&](const auto& f) {
      return f.first.operation == operation;
    })) << operation;
  for (bool removalFails : {false, true}) {
    for (const auto& [fault, call] : idleFaults) {
      SCOPED_TRACE(call + (removalFails ? ", the removal failing too" : ""));
      TempDir dir;
      writeDatabase(dir);
      std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
      FaultyFileSystem fs(*host);
      fs.addFault(fault);
      if (removalFails)
        for (const char* draft : kDrafts) fs.addFault({"delete", draft, 0, EACCES});
      const RunRecord run = runOn(dir, fs, keys);
      expectSameRun(run, clean);
      expectNoDrafts(run);
      // The replacement made the copies itself after the failure.
      for (const char* draft : kDrafts)
        EXPECT_LT(firstCall(run.log, "write", draft, run.lastAsk), run.log.size()) << draft;
    }
  }
}

// Every call of the replacement's look at the copies made ahead, failed in
// turn: the copies are not taken, the replacement makes them itself, and
// the run is the one with no failure.
TEST_F(OriginalsAheadTest, EveryFailingCallOfTheLookAtTheCopiesLeavesTheSameRun) {
  const std::vector<int> keys = {kPause, kLongPause, kKeyDown, kKeyEsc};
  const RunRecord clean = runOn(dir_, keys);
  ASSERT_EQ(clean.status, 0);
  // The look: from the replacement's question whether the .ORG set is
  // there to the journal's draft (after the start's look for one left).
  const size_t journal = firstCall(clean.log, "open", kJournalDraftFile, clean.lastAsk);
  size_t from = journal;
  while (from > 0 && !contains(clean.log[from - 1], ".ORG")) --from;
  ASSERT_GT(from, clean.lastAsk);
  const auto lookFaults = faultsBetween(clean.log, from, journal);
  // Two file informations, open, read and close for each copy.
  ASSERT_GE(lookFaults.size(), 3u * 5);
  for (const auto& [fault, call] : lookFaults) {
    SCOPED_TRACE(call);
    TempDir dir;
    writeDatabase(dir);
    std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    fs.addFault(fault);
    const RunRecord run = runOn(dir, fs, keys);
    expectSameRun(run, clean);
    expectNoDrafts(run);
    EXPECT_EQ(callsOf(run.log, "write", "NAME2.ORT"), 2) << "made again by the replacement";
  }
}

// A crash at every change the copies made ahead make, then a new start on
// the directory: the copies left (with no journal) are removed without a
// word, and the new run leaves the files and screens of a run that was
// never interrupted.
TEST_F(OriginalsAheadTest, ACrashAtEveryChangeOfTheCopiesMadeAheadLeavesTheNextRunWhole) {
  struct Crash {};
  const std::vector<int> keys = {kPause, kLongPause, kKeyDown, kKeyEsc};
  const RunRecord clean = runOn(dir_, keys);
  ASSERT_EQ(clean.status, 0);
  const int first = clean.changesAtFirstAsk;
  const int changes = clean.changesAtLastAsk - first;
  // Per copy: made (emptied), permissions, one write, forced to disk.
  ASSERT_GE(changes, 3 * 4);
  const RunRecord plain = [] {
    TempDir dir;
    writeDatabase(dir);
    return runOn(dir, {kKeyEsc});
  }();
  for (int k = 0; k < changes; ++k) {
    SCOPED_TRACE("crash at the copies' change " + std::to_string(k + 1));
    TempDir dir;
    writeDatabase(dir);
    {
      std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
      FaultyFileSystem fs(*host);
      fs.crashAfter(first + k, [] { throw Crash{}; });
      bool crashed = false;
      try {
        runOn(dir, fs, keys);
      } catch (const Crash&) {
        crashed = true;
        ::testing::internal::GetCapturedStdout();
        releaseAllArrays();
      }
      ASSERT_TRUE(crashed);
    }
    bool draftLeft = false;
    for (const char* draft : kDrafts) draftLeft = draftLeft || dir.exists(draft);
    EXPECT_TRUE(draftLeft || k == 0);
    const RunRecord next = runOn(dir, {kKeyEsc});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.screens, plain.screens);
    EXPECT_EQ(next.files, plain.files);
    EXPECT_EQ(next.printed, plain.printed);
    expectNoDrafts(next);
  }
}

}  // namespace
}  // namespace kinlex
