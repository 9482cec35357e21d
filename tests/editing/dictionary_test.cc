/*
 * Checks how the lines of KINLEX.DCT respell names in the table and how new lines are appended to
 * that file. applyDictionary matches a line to an entry without regard to case and replaces the
 * entry's text with the line's spelling, leaving its count alone. appendDictionaryLine returns 0,
 * or -1 with the details in the file system's lastError. The two meet in the file's line ends,
 * since a spelling appended to an unfinished line has to be readable as a line of its own by the
 * next apply. Failure tests replace state.files with a fault-injecting layer.
 */
#include "editing/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "platform/faulty_file_system.h"

namespace kinlex {
namespace {

using testing::EditingFixture;
using testing::padded;

class DictionaryTest : public EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    // Needed by the read failure test, which looks at the screen as it stood when a key was
    // awaited.
    console.backend().recordScreens(true);
  }
};

TEST_F(DictionaryTest, LineGivesTheNameItsSpelling) {
  makeTable({{"Adams", 1}, {"Mcdonald", 4}, {"Smith", 2}});
  dir.write("KINLEX.DCT", "McDonald\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(2), padded("McDonald"));
  EXPECT_EQ(countAt(2), 4);
  EXPECT_EQ(nameAt(1), padded("Adams"));
  EXPECT_EQ(nameAt(3), padded("Smith"));
}

TEST_F(DictionaryTest, LaterLinesWin) {
  makeTable({{"Dewitt", 1}});
  // Both lines match the one entry. Were the first to win, the name would end as DeWitt.
  dir.write("KINLEX.DCT", "DeWitt\r\nDewitt\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("Dewitt"));
}

TEST_F(DictionaryTest, OnlyTheFirstSixteenCharactersCount) {
  makeTable({{"ABCDEFGHIJKLMNOP", 1}});
  // The line has twenty characters; QRST is cut off before the comparison, so the sixteen-letter
  // entry still matches and is filled completely, without padding.
  dir.write("KINLEX.DCT", "AbcdefghijklmnopQRST\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), "Abcdefghijklmnop");
}

TEST_F(DictionaryTest, LinesEndedByLineFeedAloneReadLikeCrLf) {
  makeTable({{"Dewitt", 1}, {"Mcdonald", 1}, {"Obrien", 1}});
  // Three line ends in one file: a line feed alone, the full pair, and a last line with only its
  // carriage return, which must not become part of the name.
  dir.write("KINLEX.DCT", "McDonald\nDeWitt\r\nOBrien\r");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("DeWitt"));
  EXPECT_EQ(nameAt(2), padded("McDonald"));
  EXPECT_EQ(nameAt(3), padded("OBrien"));
}

TEST_F(DictionaryTest, EmptyAndUnknownLinesChangeNothing) {
  makeTable({{"Adams", 1}, {"Baker", 2}});
  auto before = tableContents();
  // Adamson begins with Adams, so a match on the entry's length alone would wrongly rename entry
  // 1. Ziegler sorts after the whole table.
  dir.write("KINLEX.DCT", "\r\nZiegler\r\n\r\nAdamson\r\n");
  applyDictionary(state);
  EXPECT_EQ(tableContents(), before);
}

TEST_F(DictionaryTest, SecondEntryOfTheSameNameKeepsItsSpelling) {
  // SMITH and Smith are equal when case is ignored, and the line reaches only the first of the
  // two.
  makeTable({{"Adams", 1}, {"SMITH", 1}, {"Smith", 3}, {"Young", 1}});
  dir.write("KINLEX.DCT", "SmiTH\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(2), padded("SmiTH"));
  EXPECT_EQ(nameAt(3), padded("Smith"));
}

TEST_F(DictionaryTest, FindsNamesAnywhereInALargeSortedTable) {
  makeNumberedTable(5000);
  // Aims at the first, middle and last entries, where a search is most easily off by one, with the
  // last two lines out of order.
  dir.write("KINLEX.DCT", "n0001\r\nn2500\r\nn5000\r\nn4999\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("n0001"));
  EXPECT_EQ(nameAt(2500), padded("n2500"));
  EXPECT_EQ(nameAt(4999), padded("n4999"));
  EXPECT_EQ(nameAt(5000), padded("n5000"));
  // A neighbour of a changed entry keeps its capital N, as no line names it.
  EXPECT_EQ(nameAt(2501), padded("N2501"));
}

// Many lines in no order, the same name spelt several ways at different
// places of the file, names the table lacks among them: every entry ends
// with the spelling of the last line (in file order) that names it.
TEST_F(DictionaryTest, LinesInAnyOrderGiveEachEntryItsLastSpelling) {
  makeNumberedTable(3000);
  std::vector<std::string> before;
  for (int32_t i = 1; i <= 3000; ++i) before.push_back(nameAt(i));
  std::string file;
  std::vector<std::string> expected = before;
  uint32_t seed = 12345;
  // Steps the seed with wrapping 32-bit arithmetic and drops the low eight bits of the result. The
  // fixed start makes the file the same on each run, so a failure can be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000u; };
  for (int k = 0; k < 1500; ++k) {
    const int32_t number = static_cast<int32_t>(next() % 3100) + 1;  // some past the table
    // Adding 10000 and dropping the leading 1 pads with zeros: 42 gives 10042, then n0042.
    std::string line = "n" + std::to_string(10000 + number).substr(1);
    for (char& c : line)
      if (next() % 2 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    file += line + "\r\n";
    // A later line overwrites what an earlier one set, so the vector ends up holding the last
    // spelling in file order. Numbers from 3001 to 3100 have no entry and are skipped.
    if (number <= 3000) expected[static_cast<size_t>(number - 1)] = padded(line);
  }
  dir.write("KINLEX.DCT", file);
  applyDictionary(state);
  for (int32_t i = 1; i <= 3000; ++i) ASSERT_EQ(nameAt(i), expected[static_cast<size_t>(i - 1)]) << i;
}

TEST_F(DictionaryTest, MissingFileChangesNothingAndShowsNothing) {
  makeTable({{"Adams", 1}});
  auto before = tableContents();
  applyDictionary(state);
  EXPECT_EQ(tableContents(), before);
  // A blank screen dumps as 24 line ends, one for each row.
  EXPECT_EQ(testing::screenDump(), std::string(24, '\n'));
  EXPECT_FALSE(dir.exists("KINLEX.DCT"));
}

TEST_F(DictionaryTest, AppendedLinesEndInCrLfAndFollowExistingOnes) {
  dir.write("KINLEX.DCT", "Old\n");
  ASSERT_EQ(appendDictionaryLine(state, "McDonald"), 0);
  ASSERT_EQ(appendDictionaryLine(state, "DeWitt"), 0);
  EXPECT_EQ(dir.read("KINLEX.DCT"), "Old\nMcDonald\r\nDeWitt\r\n");
}

// An appended spelling always starts a line of its own, whatever the last
// line of the file lacks of its line end, and both spellings are applied
// by the next run.
TEST_F(DictionaryTest, AppendingStartsOnANewLineAfterALastLineWithoutItsLineEnd) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Only what is missing is added before the new line: Price gets both characters, a trailing
  // carriage return gets just its line feed, and an empty file gets nothing.
  const Case cases[] = {
      {"", "Ackton\r\n"},
      {"Price", "Price\r\nAckton\r\n"},
      {"Price\r", "Price\r\nAckton\r\n"},
      {"Price\n", "Price\nAckton\r\n"},
      {"Price\r\n", "Price\r\nAckton\r\n"},
      {"McDonald\r\nPrice", "McDonald\r\nPrice\r\nAckton\r\n"},
  };
  for (const Case& c : cases) {
    dir.write("KINLEX.DCT", c.before);
    ASSERT_EQ(appendDictionaryLine(state, "Ackton"), 0) << c.before;
    EXPECT_EQ(dir.read("KINLEX.DCT"), c.after) << c.before;
  }
  releaseAllArrays();
  makeTable({{"ACKTON", 1}, {"PRICE", 1}});
  // Without its line end, Price would run together with the appended text as PriceAckTon, and
  // neither entry would be matched.
  dir.write("KINLEX.DCT", "Price");
  ASSERT_EQ(appendDictionaryLine(state, "AckTon"), 0);
  applyDictionary(state);
  EXPECT_EQ(entryName(entry(1)).substr(0, 6), "AckTon");
  EXPECT_EQ(entryName(entry(2)).substr(0, 5), "Price");
}

TEST_F(DictionaryTest, AppendCreatesTheFile) {
  ASSERT_EQ(appendDictionaryLine(state, "Smith"), 0);
  EXPECT_EQ(dir.read("KINLEX.DCT"), "Smith\r\n");
}

class DictionaryFailureTest : public DictionaryTest {
 protected:
  FaultyFileSystem faulty{*hostFiles};
  void SetUp() override {
    DictionaryTest::SetUp();
    state.files = &faulty;
  }
};

TEST_F(DictionaryFailureTest, ReadFailureIsNamedOnANoticeAndTheTableIsLeftAlone) {
  makeTable({{"Dewitt", 1}, {"Mcdonald", 1}});
  auto before = tableContents();
  dir.write("KINLEX.DCT", "McDonald\r\nDeWitt\r\n");
  faulty.addFault({"read", "KINLEX.DCT", 1, EIO});
  console.keys({' '});
  applyDictionary(state);

  EXPECT_EQ(tableContents(), before);
  const auto& screens = console.backend().screensAtKeyWaits();
  ASSERT_EQ(screens.size(), 1u);
  // The last three rows are joined so that the check does not depend on which of them holds the
  // file name or the reason.
  std::string notice = screens[0].rowText(22) + screens[0].rowText(23) + screens[0].rowText(24);
  EXPECT_NE(notice.find("KINLEX.DCT"), std::string::npos);
  EXPECT_NE(notice.find("Input/output error"), std::string::npos);
  // The notice has consumed the one queued key.
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
}

TEST_F(DictionaryFailureTest, AppendFailureIsReported) {
  faulty.addFault({"append", "KINLEX.DCT", 1, ENOSPC});
  EXPECT_EQ(appendDictionaryLine(state, "Smith"), -1);
  EXPECT_NE(faulty.lastError().name.find("KINLEX.DCT"), std::string::npos);
}

// Every call of an append can fail; each failure is reported with the
// file's name and the reason, and one before the write leaves the file as
// it was.
TEST_F(DictionaryFailureTest, EveryFailingCallOfAnAppendIsReported) {
  // The missing line end matters: the append then has to look at the end of the file, which brings
  // the size and read calls into the log.
  dir.write("KINLEX.DCT", "Price");
  // A first run without faults records which calls an append makes; the loop below then fails them
  // one at a time.
  FaultyFileSystem counting{*hostFiles};
  state.files = &counting;
  ASSERT_EQ(appendDictionaryLine(state, "Ackton"), 0);
  state.files = &faulty;
  std::vector<std::string> operations;
  for (const std::string& entry : counting.log()) operations.push_back(entry.substr(0, entry.find(' ')));
  for (const char* expected : {"open", "size", "read", "append", "sync", "close"})
    EXPECT_NE(std::find(operations.begin(), operations.end(), expected), operations.end()) << expected;

  for (size_t i = 0; i < operations.size(); ++i) {
    const std::string& operation = operations[i];
    // Counts this operation up to and including position i, so a second open, for instance, gets
    // occurrence 2 and the fault lands on that very call.
    const int occurrence = static_cast<int>(std::count(operations.begin(), operations.begin() + i + 1, operation));
    // An earlier round may have failed after its bytes were written, so the file is put back each
    // time.
    dir.write("KINLEX.DCT", "Price");
    faulty.clearFaults();
    faulty.addFault({operation, "KINLEX.DCT", occurrence, EIO});
    EXPECT_EQ(appendDictionaryLine(state, "Ackton"), -1) << operation;
    EXPECT_EQ(faulty.lastError().operation, operation);
    EXPECT_NE(faulty.lastError().name.find("KINLEX.DCT"), std::string::npos) << operation;
    EXPECT_EQ(faulty.lastError().reason, "Input/output error") << operation;
    // Once the append itself has been tried the file may already have changed, so its contents are
    // checked only for the earlier calls.
    const bool beforeTheWrite = operation == "open" || operation == "size" || operation == "read";
    if (beforeTheWrite) {
      EXPECT_EQ(dir.read("KINLEX.DCT"), "Price") << operation;
    }
  }
}

}  // namespace
}  // namespace kinlex
