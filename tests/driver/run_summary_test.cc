// The lines printed after the closing screen: they keep to 80 columns at
// any count, and the last one is a command that checks the real directory.
#include "driver/run_summary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

// Leaves files and dataPath as RunState makes them. The summary then holds no check command, so
// the tests that use this state unaltered see only the counts and the kept files.
RunState stateWithCounts(int32_t names, int32_t kept, int32_t replaced, int32_t deleted, int32_t dropped) {
  RunState state;
  state.nameCount = names;
  state.keptNameCount = kept;
  state.summary.replaced = replaced;
  state.summary.deleted = deleted;
  state.summary.droppedUnused = dropped;
  return state;
}

TEST(BreakBetweenPieces, BreaksOnlyBetweenPiecesAndIndentsTheRest) {
  struct Case {
    std::vector<std::string> pieces;
    size_t width;
    std::vector<std::string> lines;
  };
  // The blank between pieces counts towards the width, and the indent goes before each line but
  // the first: "aa bb cc" is exactly 8 columns, and dd would make it 11. A piece wider than the
  // width is left whole on a line of its own.
  const Case cases[] = {
      {{}, 10, {}},
      {{"one"}, 10, {"one"}},
      {{"one", "two"}, 7, {"one two"}},          // exactly the width
      {{"one", "two"}, 6, {"one", "  two"}},     // one column short
      {{"aa", "bb", "cc", "dd"}, 8, {"aa bb cc", "  dd"}},
      {{"a", "longer-than-width", "b"}, 6, {"a", "  longer-than-width", "  b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breakBetweenPieces(c.pieces, c.width), c.lines) << c.pieces.size() << " pieces, width " << c.width;
  }
}

TEST(RunSummary, SmallCountsFitOneLine) {
  const RunState state = stateWithCounts(5, 2, 1, 1, 1);
  // This line takes 72 columns. With ", .ORG" added, as in the first case of the next test, it
  // takes 78 and still fits on one line.
  EXPECT_EQ(runSummaryLines(state),
            std::vector<std::string>{"Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD"});
}

// Where the files from before the run are: the .OLD set always; the .ORG
// set as the replacement found or made it.
TEST(RunSummary, KeptFilesTellWhereTheFirstOriginalsAre) {
  struct Case {
    FirstOriginals originals;
    const char* line;
  };
  const Case cases[] = {
      {FirstOriginals::Made, "Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD, .ORG"},
      {FirstOriginals::Kept,
       "Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD; first originals in .ORG"},
      {FirstOriginals::Incomplete,
       "Names 5 -> 2: 1 replaced, 1 deleted, 1 unused dropped; originals in .OLD; .ORG set incomplete, none made"},
  };
  for (const Case& c : cases) {
    RunState state = stateWithCounts(5, 2, 1, 1, 1);
    state.firstOriginals = c.originals;
    std::string joined;
    for (const std::string& line : runSummaryLines(state)) {
      EXPECT_LE(line.size(), kSummaryWidth) << line;
      // Removes the two-blank indent and joins the lines with one blank, so the expected texts
      // hold wherever the break falls.
      joined += (joined.empty() ? "" : " ") + (line.rfind("  ", 0) == 0 ? line.substr(2) : line);
    }
    EXPECT_EQ(joined, c.line);
  }
}

// A merged count of 0 leaves its piece out altogether; otherwise the piece stands between the
// deleted and the dropped names.
TEST(RunSummary, IdenticalNamesMergedAreToldWhenThereAreSome) {
  RunState state = stateWithCounts(9, 4, 1, 1, 1);
  state.summary.merged = 3;
  EXPECT_EQ(runSummaryCounts(state), (std::vector<std::string>{"1 replaced", "1 deleted", "3 identical merged",
                                                               "1 unused dropped"}));
  state.summary.merged = 0;
  EXPECT_EQ(runSummaryCounts(state), (std::vector<std::string>{"1 replaced", "1 deleted", "1 unused dropped"}));
}

TEST(RunSummary, ClearedReferencesAreToldOnlyWhenThereAreAny) {
  RunState state = stateWithCounts(5, 2, 1, 1, 1);
  state.summary.clearedReferences = 0;
  for (const std::string& piece : runSummaryCounts(state))
    EXPECT_EQ(piece.find("references"), std::string::npos) << piece;
  state.summary.clearedReferences = 1667;
  const std::vector<std::string> counts = runSummaryCounts(state);
  // Cleared references come last among the counts, so the piece can be found with back().
  EXPECT_EQ(counts.back(), "1667 references to no name cleared");
  std::string joined;
  for (const std::string& line : runSummaryLines(state)) {
    EXPECT_LE(line.size(), kSummaryWidth) << line;
    // No blank is needed between the lines here: breaks fall only between pieces, so the piece
    // searched for is whole within one line.
    joined += line;
  }
  EXPECT_NE(joined.find("1667 references to no name cleared"), std::string::npos) << joined;
}

TEST(RunSummary, TheLargestCountsKeepToEightyColumns) {
  RunState state = stateWithCounts(65535, 65535, 65535, 65535, 65535);
  state.summary.merged = 65535;
  state.summary.clearedReferences = 65535;
  const std::vector<std::string> lines = runSummaryLines(state);
  // The first line ends after "identical merged," at 22 + 16 + 15 + 23 = 76 columns, as the next
  // piece needs 22 more. The second takes 2 + 21 + 37 + 18 = 78, so a few more characters in the
  // wording would bring a third line.
  ASSERT_EQ(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kSummaryWidth) << line;
    joined += line;
  }
  EXPECT_EQ(lines[0].substr(0, 22), "Names 65535 -> 65535: ");
  // Nothing lost in the break: every count and the kept files are there.
  for (const char* piece : {"65535 replaced,", "65535 deleted,", "65535 identical merged,", "65535 unused dropped,",
                            "65535 references to no name cleared;", "originals in .OLD"})
    EXPECT_NE(joined.find(piece), std::string::npos) << piece;
  EXPECT_EQ(lines[1].substr(0, 2), "  ");
}

// At the largest name file every way the first originals can stand keeps
// the counts to two lines of 80 columns (no reference can name a number
// above 65,535 names, so none is cleared), and nothing is lost in the break.
TEST(RunSummary, TheLargestCountsKeepToTwoLinesWhereverTheFirstOriginalsStand) {
  for (FirstOriginals originals :
       {FirstOriginals::Unknown, FirstOriginals::Made, FirstOriginals::Kept, FirstOriginals::Incomplete}) {
    RunState state = stateWithCounts(65535, 65535, 65535, 65535, 65535);
    state.summary.merged = 65535;
    state.firstOriginals = originals;
    const std::vector<std::string> lines = runSummaryLines(state);
    // The incomplete .ORG set has the longest wording: its second line takes 2 + 21 + 19 + 31 = 73
    // columns. A piece for cleared references would add 37 more and no longer fit.
    EXPECT_EQ(lines.size(), 2u) << static_cast<int>(originals);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), kSummaryWidth) << line;
      joined += line + " ";
    }
    // The pieces are taken from runSummaryKeptFiles itself, so this loop checks that each survives
    // the break, not how it is worded.
    for (const std::string& piece : runSummaryKeptFiles(state))
      EXPECT_NE(joined.find(piece), std::string::npos) << piece;
  }
}

TEST(RunSummary, EndsWithTheCommandThatChecksTheRealDirectory) {
  TempDir dir;
  auto files = makeHostFileSystem("/");
  RunState state = stateWithCounts(5, 2, 1, 1, 1);
  state.files = files.get();
  // The screens hold the directory upper-cased in DOS form; the command names it as the host spells it.
  std::string dos = "C:";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // char above 0x7F can have.
  for (char c : dir.path()) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  state.dataPath = dos + "\\";
  const std::vector<std::string> lines = runSummaryLines(state);
  ASSERT_EQ(lines.size(), 2u);
  // The command shares a line with its label here because the temporary directory's path is short
  // enough for the width.
  EXPECT_EQ(lines[1], "Check the rebuilt database with: " + checkCommand(dir.path()));
  EXPECT_NE(lines[1].find(dir.path()), std::string::npos) << lines[1];
}

TEST(RunSummary, ALongDirectoryPutsTheCommandOnALineOfItsOwn) {
  TempDir dir;
  // The label, a blank and "kinlex-check " take 32 + 1 + 13 = 46 columns, which leaves 34 for the
  // directory. Sixty letters alone exceed that, so the label and the command must part.
  const std::string deep = std::string(60, 'd');
  std::filesystem::create_directory(dir.file(deep));
  auto files = makeHostFileSystem("/");
  RunState state = stateWithCounts(5, 2, 1, 1, 1);
  state.files = files.get();
  state.dataPath = "C:" + dir.path() + "/" + deep + "\\";
  const std::vector<std::string> lines = runSummaryLines(state);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Check the rebuilt database with:");
  // The command starts in the first column, without the indent that continued counts have.
  EXPECT_EQ(lines[2], "kinlex-check " + dir.path() + "/" + deep);
}

// There are three forms. A path of plain characters stays bare. Blanks, shell characters and bytes
// above 0x7F put it in single quotes, where a quote is written as '\'' to close, escape and
// reopen. A control byte needs the $'...' form, with three-digit octal escapes; there quotes and
// backslashes take a backslash themselves.
TEST(SummaryCheckCommand, QuotesWhatAShellWouldTakeApart) {
  const struct {
    std::string directory;
    std::string command;
  } cases[] = {
      {"/home/ann/paf-data_2.1", "kinlex-check /home/ann/paf-data_2.1"},
      {"/home/ann/My Family", "kinlex-check '/home/ann/My Family'"},
      {"/data/O'Brien", "kinlex-check '/data/O'\\''Brien'"},
      {"/data/$HOME*", "kinlex-check '/data/$HOME*'"},
      {"/data/\xc3\xa9t\xc3\xa9", "kinlex-check '/data/\xc3\xa9t\xc3\xa9'"},
      {"/data/a\x1b[2Jb", "kinlex-check $'/data/a\\033[2Jb'"},
      {"/data/it's\x7f\\", "kinlex-check $'/data/it\\'s\\177\\\\'"},
  };
  for (const auto& c : cases) EXPECT_EQ(checkCommand(c.directory), c.command) << c.directory;
}

}  // namespace
}  // namespace kinlex
