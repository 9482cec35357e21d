#include "table/alphabetize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/key_codes.h"
#include "run/backdrop.h"
#include "store/array_search.h"
#include "support/headless_console.h"
#include "support/table_fixture.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenRow;

class SortFailureTest : public ::testing::Test {
 protected:
  HeadlessConsole console;
};

TEST_F(SortFailureTest, MessageForEachCode) {
  const std::vector<std::pair<int, std::string>> cases = {
      {-1, "Array unsuitable for sorting."},     {-2, "Not enough memory."},
      {-3, "Insufficient workspace allocated."}, {-4, "Arrary bounds error."},
      {-5, "Unidentified error in sorting."},    {-32768, "Unidentified error in sorting."},
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    moveCursor(10, 5);
    writeText("phase screen");
    setColours(14, 1);
    console.keys({'x'});
    EXPECT_EQ(runUntilExit([&] { reportSortFailure(code, true); }), kExitStopped);
    EXPECT_EQ(screenRow(1), text);
    EXPECT_EQ(screenRow(2), "");
    EXPECT_EQ(screenRow(3), "Hit any key to continue.");
    EXPECT_EQ(screenRow(10), "");  // cleared
    // Cleared in the colours that were current, not grey on black.
    EXPECT_EQ(testing::cellForeground(25, 80), 14);
    EXPECT_EQ(testing::cellBackground(25, 80), 1);
    EXPECT_EQ(console.backend().pendingKeys(), 0u);  // it waited for the key
  }
}

TEST_F(SortFailureTest, WithoutClearingWritesFromTheCursorOverThePhaseScreen) {
  showTitleScreen();
  moveCursor(21, 1);
  console.keys({kKeyEnter});
  EXPECT_EQ(runUntilExit([] { reportSortFailure(-1, false); }), kExitStopped);
  EXPECT_EQ(screenRow(21), "Array unsuitable for sorting.");
  EXPECT_EQ(screenRow(23), "Hit any key to continue.");
  // The backdrop above is still there (nothing cleared, nothing scrolled).
  EXPECT_EQ(screenRow(3).substr(30, 17), " *    KINLEX   * ");
  EXPECT_EQ(screenRow(1), std::string(80, '\xB2'));
}

class AlphabetizeTest : public testing::NameTableTest {
 protected:
  HeadlessConsole console;
  RunState state;

  void SetUp() override {
    NameTableTest::SetUp();
    initRunState(state);
    arrayRequest = ArrayRequest{};
  }
};

TEST_F(AlphabetizeTest, SortsByFoldedNameSoThatANameSearchFindsAnyCase) {
  state.tableHandle = makeTable({{"Smithson", 1}, {"b", 2}, {"Smith", 3}, {"A", 4}, {"a", 5}, {"B", 6}});
  state.nameCount = 6;
  EXPECT_EQ(runUntilExit([&] { alphabetizeNames(state); }), -1);
  // Worked by hand from the partition steps: B ends before b here.
  EXPECT_EQ(tags(0, 6), (std::vector<int32_t>{0, 4, 5, 6, 2, 3, 1}));

  EXPECT_EQ(state.phaseMessage, "Alphabetizing the names");
  EXPECT_NE(testing::screenDump().find("Alphabetizing the names"), std::string::npos);

  // Every name search sets its own request: the order lets it find a name
  // typed in any case.
  requestNameKey(state.tableHandle, state.nameCount);
  NameEntry probe{};
  setEntryName(probe, "SMITH");
  EXPECT_EQ(searchRange(arrayRequest, &probe), 5);
}

TEST_F(AlphabetizeTest, EmptyTableGivesTheBoundsReport) {
  state.tableHandle = makeTable({});
  state.nameCount = 0;
  console.keys({' '});
  EXPECT_EQ(runUntilExit([&] { alphabetizeNames(state); }), kExitStopped);
  EXPECT_EQ(screenRow(1), "Arrary bounds error.");
  EXPECT_EQ(screenRow(3), "Hit any key to continue.");
  // Cleared in the message window's yellow on blue.
  EXPECT_EQ(testing::cellForeground(1, 1), 14);
  EXPECT_EQ(testing::cellBackground(1, 1), 1);
}

}  // namespace
}  // namespace kinlex
