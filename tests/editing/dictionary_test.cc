#include "editing/dictionary.h"

#include <gtest/gtest.h>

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
  dir.write("KINLEX.DCT", "DeWitt\r\nDewitt\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("Dewitt"));
}

TEST_F(DictionaryTest, OnlyTheFirstSixteenCharactersCount) {
  makeTable({{"ABCDEFGHIJKLMNOP", 1}});
  dir.write("KINLEX.DCT", "AbcdefghijklmnopQRST\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), "Abcdefghijklmnop");
}

TEST_F(DictionaryTest, LinesEndedByLineFeedAloneReadLikeCrLf) {
  makeTable({{"Dewitt", 1}, {"Mcdonald", 1}, {"Obrien", 1}});
  dir.write("KINLEX.DCT", "McDonald\nDeWitt\r\nOBrien\r");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("DeWitt"));
  EXPECT_EQ(nameAt(2), padded("McDonald"));
  EXPECT_EQ(nameAt(3), padded("OBrien"));
}

TEST_F(DictionaryTest, EmptyAndUnknownLinesChangeNothing) {
  makeTable({{"Adams", 1}, {"Baker", 2}});
  auto before = tableContents();
  dir.write("KINLEX.DCT", "\r\nZiegler\r\n\r\nAdamson\r\n");
  applyDictionary(state);
  EXPECT_EQ(tableContents(), before);
}

TEST_F(DictionaryTest, SecondEntryOfTheSameNameKeepsItsSpelling) {
  makeTable({{"Adams", 1}, {"SMITH", 1}, {"Smith", 3}, {"Young", 1}});
  dir.write("KINLEX.DCT", "SmiTH\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(2), padded("SmiTH"));
  EXPECT_EQ(nameAt(3), padded("Smith"));
}

TEST_F(DictionaryTest, FindsNamesAnywhereInALargeSortedTable) {
  makeNumberedTable(5000);
  dir.write("KINLEX.DCT", "n0001\r\nn2500\r\nn5000\r\nn4999\r\n");
  applyDictionary(state);
  EXPECT_EQ(nameAt(1), padded("n0001"));
  EXPECT_EQ(nameAt(2500), padded("n2500"));
  EXPECT_EQ(nameAt(4999), padded("n4999"));
  EXPECT_EQ(nameAt(5000), padded("n5000"));
  EXPECT_EQ(nameAt(2501), padded("N2501"));
}

TEST_F(DictionaryTest, MissingFileChangesNothingAndShowsNothing) {
  makeTable({{"Adams", 1}});
  auto before = tableContents();
  applyDictionary(state);
  EXPECT_EQ(tableContents(), before);
  EXPECT_EQ(testing::screenDump(), std::string(24, '\n'));
  EXPECT_FALSE(dir.exists("KINLEX.DCT"));
}

TEST_F(DictionaryTest, AppendedLinesEndInCrLfAndFollowExistingOnes) {
  dir.write("KINLEX.DCT", "Old\n");
  ASSERT_EQ(appendDictionaryLine(state, "McDonald"), 0);
  ASSERT_EQ(appendDictionaryLine(state, "DeWitt"), 0);
  EXPECT_EQ(dir.read("KINLEX.DCT"), "Old\nMcDonald\r\nDeWitt\r\n");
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
  std::string notice = screens[0].rowText(22) + screens[0].rowText(23) + screens[0].rowText(24);
  EXPECT_NE(notice.find("KINLEX.DCT"), std::string::npos);
  EXPECT_NE(notice.find("Input/output error"), std::string::npos);
  EXPECT_EQ(console.backend().pendingKeys(), 0u);
}

TEST_F(DictionaryFailureTest, AppendFailureIsReported) {
  faulty.addFault({"append", "KINLEX.DCT", 1, ENOSPC});
  EXPECT_EQ(appendDictionaryLine(state, "Smith"), -1);
  EXPECT_NE(faulty.lastError().name.find("KINLEX.DCT"), std::string::npos);
}

}  // namespace
}  // namespace kinlex
