// The record of a run in KINLEX.LOG: its lines, and what happens when it
// cannot be written.
#include "driver/run_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/faulty_file_system.h"
#include "rebuild/run_log.h"
#include "support/run_fixture.h"

namespace kinlex {
namespace {

class RunReportTest : public testing::RunFixture {
 protected:
  // Sets the counts and the edit lists independently of each other: 3 merged against two entries
  // in identicalMerges. The expected report shows both, so its counts line comes from the summary
  // and its other lines from the lists.
  void describeRun() {
    state.nameCount = 9;
    state.keptNameCount = 4;
    state.summary.restyled = 2;
    state.summary.replaced = 2;
    state.summary.deleted = 1;
    state.summary.merged = 3;
    state.summary.droppedUnused = 2;
    state.summary.clearedReferences = 7;
    // Names are held in the PC character set, where 0x81 is the u with two dots; the report has to
    // turn it into the UTF-8 bytes C3 BC.
    state.edits.replacements = {{"Smyth", 3, "Smith"}, {"M\x81ller", 1, "Mueller"}};
    state.edits.deletions = {{"Jonse", 2, ""}};
    // The literal is split after \x8E because the b of "berg" is a hex digit and would be read as
    // part of the escape.
    state.edits.identicalMerges = {{"Brown", 1, "Brown"}, {"\x8E" "berg", 0, "\x8E" "berg"}};
    state.edits.spellingsAdded = {"McDonald", "\x84sa"};
    // The tab inside a name comes out as the circle that the PC character set shows for byte 9, so
    // a control byte cannot disturb the layout of the log.
    state.edits.droppedUnused = {"Xaver", "Tab\x09Name"};
  }
};

TEST_F(RunReportTest, ReportHoldsTheCountsAndALinePerEditInUtf8) {
  describeRun();
  EXPECT_EQ(composeRunReport(state, "2026-01-02 03:04:05"),
            "2026-01-02 03:04:05 KINLEX rebuilt the database in " + dir.path() +
                "\n"
                "Names 9 -> 4: 2 restyled, 2 replaced, 1 deleted, 3 merged because identical, 2 unused dropped, "
                "7 references cleared\n"
                "Replaced: Smyth (3 uses) -> Smith\n"
                "Replaced: M\xC3\xBCller (1 use) -> Mueller\n"
                "Deleted: Jonse (2 uses)\n"
                "Merged as identical: Brown (1 use) -> Brown\n"
                "Merged as identical: \xC3\x84" "berg (0 uses) -> \xC3\x84" "berg\n"
                "Dictionary spelling added: McDonald\n"
                "Dictionary spelling added: \xC3\xA4sa\n"
                "Dropped as unused: Xaver\n"
                "Dropped as unused: Tab\xE2\x97\x8BName\n");
}

// Counts of zero are still written, and the stamp is used as it is passed in, whatever its form.
TEST_F(RunReportTest, RunWithoutEditsHasOnlyTheHeadingAndTheCounts) {
  state.nameCount = 3;
  state.keptNameCount = 3;
  EXPECT_EQ(composeRunReport(state, "T"), "T KINLEX rebuilt the database in " + dir.path() +
                                              "\nNames 3 -> 3: 0 restyled, 0 replaced, 0 deleted, 0 merged because identical, "
                                              "0 unused dropped, 0 references cleared\n");
}

TEST_F(RunReportTest, ReportsOfLaterRunsFollowEarlierOnes) {
  describeRun();
  recordRunInLog(state);
  EXPECT_TRUE(state.logFailure.empty());
  const std::string first = dir.read(kRunLogFile);
  EXPECT_NE(first.find("Replaced: Smyth (3 uses) -> Smith\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" KINLEX rebuilt the database in "), std::string::npos);
  EXPECT_EQ(first.find('\r'), std::string::npos);
  recordRunInLog(state);
  const std::string both = dir.read(kRunLogFile);
  // The state is the same and the stamp has a fixed width, so the second report is as long as the
  // first. The one extra byte is the empty line between them; none stands before the first report.
  ASSERT_EQ(both.size(), 2 * first.size() + 1);
  EXPECT_EQ(both.substr(0, first.size() + 1), first + "\n");
}

// A failed append is told in the summary, with the file's host path
// and the reason (every failing call of it: the append's own tests).
TEST_F(RunReportTest, FailureIsToldInTheSummary) {
  const std::vector<std::pair<Fault, std::string>> cases = {
      {{"append", kRunLogFile, 1, ENOSPC}, "(append: No space left on device)."},
      {{"open", kRunLogFile, 1, EACCES}, "(open: Permission denied)."},
  };
  for (const auto& [fault, reason] : cases) {
    SCOPED_TRACE(fault.operation);
    FaultyFileSystem faulty(*hostFiles);
    faulty.addFault(fault);
    state.files = &faulty;
    describeRun();
    recordRunInLog(state);
    // The wrapper ends with this turn of the loop, so the state must point at the lasting file
    // system again before then.
    state.files = hostFiles.get();
    // The state is shared by both turns, so the second also shows that a new failure replaces the
    // pieces of the earlier one instead of adding to them.
    EXPECT_EQ(state.logFailure, (std::vector<std::string>{"The record of this run was not added to",
                                                           dir.path() + "/KINLEX.LOG", reason}));
  }
}

// Escapes have three octal digits: newline is 10, so \012, and ESC is 27, so \033. The backslash
// is escaped too, or a directory name could look like an escape. Bytes of UTF-8 letters pass
// unchanged.
TEST(LogPath, ControlBytesAndBackslashesAreEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ann/paf", "/home/ann/paf"},
      {"/home/b\xC3\xA4r/paf", "/home/b\xC3\xA4r/paf"},
      {"/tmp/a\nb", "/tmp/a\\012b"},
      {"/tmp/\x1B[2J", "/tmp/\\033[2J"},
      {"/tmp/x\x7F", "/tmp/x\\177"},
      {"/tmp/back\\slash", "/tmp/back\\134slash"},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(logPath(path), shown) << path;
}

}  // namespace
}  // namespace kinlex
