// Appending to KINLEX.LOG through the file layer: every failure reported,
// and what was there before never harmed.
#include "rebuild/run_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "replacement_run.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::Crash;
using testing::TempDir;

const std::string kEntry = "2026-01-02 03:04:05 one entry\nsecond line\n";

// Names in the log read as they look on the screen: printable ASCII as it
// is, every other byte of the PC character set as its glyph in UTF-8, so no
// control byte reaches the file.
TEST(RunLog, TextIsWrittenAsItsGlyphs) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Smith", "Smith"},
      {" !~", " !~"},
      {std::string("a\0b", 3), "a b"},
      {"\x01", "\u263A"},
      {"\x1F", "\u25BC"},
      {"end\x7F", "end\u2302"},
      {"M\x81ller", "M\u00FCller"},
      {"\xE1\xFF", "\u00DF\u00A0"},
  };
  for (const auto& [pc, utf8] : cases) EXPECT_EQ(logText(pc), utf8) << pc;
}

TEST(RunLog, FirstEntryMakesTheFileAndLaterOnesAreSetOffByABlankLine) {
  struct Case {
    const char* label;
    bool present;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"no file yet", false, "", kEntry},
      {"an empty file", true, "", kEntry},
      {"an earlier entry", true, "earlier\n", "earlier\n\n" + kEntry},
      {"a last line without its line end", true, "earlier", "earlier\n" + kEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.present) dir.write(kRunLogFile, c.before);
    auto fs = makeHostFileSystem("/");
    ASSERT_EQ(appendToRunLog(*fs, testing::dosDirectory(dir.path()), kEntry), 0);
    EXPECT_EQ(dir.read(kRunLogFile), c.after);
  }
}

// Every failable call of an append fails in turn: -1 with the call's reason,
// and the earlier entries are still there, unchanged, at the file's start.
TEST(RunLog, EveryFailingCallIsReportedAndEarlierEntriesStay) {
  std::vector<std::string> log;
  {
    TempDir dir;
    dir.write(kRunLogFile, "earlier\n");
    auto host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    ASSERT_EQ(appendToRunLog(fs, testing::dosDirectory(dir.path()), kEntry), 0);
    log = fs.log();
  }
  const auto faults = testing::faultForEachCall(log);
  // open, size, close of the length; open, append the blank line, append the lines, sync, close
  ASSERT_EQ(faults.size(), 8u);
  for (const auto& [fault, call] : faults) {
    SCOPED_TRACE(call);
    TempDir dir;
    dir.write(kRunLogFile, "earlier\n");
    auto host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    fs.addFault(fault);
    EXPECT_EQ(appendToRunLog(fs, testing::dosDirectory(dir.path()), kEntry), -1);
    EXPECT_EQ(fs.lastError().operation, fault.operation);
    EXPECT_EQ(fs.lastError().reason, "Input/output error");
    EXPECT_EQ(dir.read(kRunLogFile).substr(0, 8), "earlier\n");
  }
}

TEST(RunLog, CrashAtEveryChangeLeavesTheEarlierEntriesWhole) {
  // A crash before the first change leaves the file as it was.
  for (int changes = 1;; ++changes) {
    SCOPED_TRACE(changes);
    TempDir dir;
    dir.write(kRunLogFile, "earlier\n");
    auto host = makeHostFileSystem("/");
    FaultyFileSystem fs(*host);
    bool crashed = false;
    fs.crashAfter(changes, [] { throw Crash{}; });
    try {
      appendToRunLog(fs, testing::dosDirectory(dir.path()), kEntry);
    } catch (const Crash&) {
      crashed = true;
    }
    const std::string after = dir.read(kRunLogFile);
    EXPECT_EQ(after.substr(0, 8), "earlier\n");
    if (!crashed) {
      EXPECT_EQ(after, "earlier\n\n" + kEntry);
      break;
    }
    ASSERT_LT(changes, 10);
  }
}

}  // namespace
}  // namespace kinlex
