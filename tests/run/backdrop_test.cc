/*
 * Draws the title, phase message and closing screens on a headless console, then reads the cells
 * back as text and colour numbers, with rows and columns counted from 1. A run state filled by
 * initRunState goes to showPhaseMessage, which updates its message window as well as the screen.
 * The closing screen takes its wording from the data path in the state. Ending the run goes
 * through a helper that hands back the exit status, so the screen left behind can still be
 * examined.
 */
#include <gtest/gtest.h>

#include "driver/closing_screen.h"
#include "run/backdrop.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "run/run_state.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::cellBackground;
using testing::cellForeground;
using testing::HeadlessConsole;
using testing::screenRow;
using testing::screenText;

TEST(TitleScreen, BackdropOfShadesWithTitlesAndNotice) {
  HeadlessConsole console;
  showTitleScreen();
  EXPECT_EQ(screenRow(1), std::string(80, '\xB2'));
  EXPECT_EQ(screenRow(20).substr(0, 10), std::string(10, '\xB2'));
  // Blanks at the end of a row are cut from the result, so an unwritten row reads as an empty
  // string.
  for (int row = 21; row <= 25; ++row) EXPECT_EQ(screenRow(row), "") << row;
  EXPECT_EQ(screenText(3, 31, 17), " *    KINLEX   * ");
  EXPECT_EQ(screenText(4, 31, 17), " *     for     * ");
  EXPECT_EQ(screenText(5, 25, 30), " Personal Ancestral File (tm) ");
  EXPECT_EQ(cellForeground(3, 35), 14);
  EXPECT_EQ(cellBackground(3, 35), 0);
  EXPECT_EQ(cellForeground(1, 1), 7);
  // The notice lines start at columns 12, 21 and 16 and leave shades around them.
  const int starts[3] = {12, 21, 16};
  const int lengths[3] = {57, 38, 47};
  for (int i = 0; i < 3; ++i) {
    std::string text = screenRow(16 + i);
    EXPECT_EQ(text.find_first_not_of('\xB2'), static_cast<size_t>(starts[i] - 1)) << i;
    // Turns a last column into a string index: the first notice line has its last character in
    // column 12 + 57 - 1 = 68, which is index 67.
    EXPECT_EQ(text.find_last_not_of('\xB2'), static_cast<size_t>(starts[i] + lengths[i] - 2)) << i;
    EXPECT_EQ(cellForeground(16 + i, starts[i]), 14);
  }
  EXPECT_EQ(screenBuffer().attribute, makeAttribute(7, 0));
}

TEST(PhaseMessage, WindowCentredOnColumn40) {
  HeadlessConsole console;
  RunState state;
  initRunState(state);
  showPhaseMessage(state, "Alphabetizing the names");  // 23 characters: left = 38 - 11 = 27
  EXPECT_EQ(state.messageWindow.layout.left, 27);
  EXPECT_EQ(screenText(21, 27, 1), "\xDA");
  // The window is four cells wider than its text, a border and a blank on either side: 23 + 4 = 27
  // cells, columns 27 to 53, with column 40 in the middle.
  EXPECT_EQ(screenText(22, 27, 27), "\xB3 Alphabetizing the names \xB3");
  EXPECT_EQ(screenText(23, 27, 1), "\xC0");
  EXPECT_EQ(cellForeground(22, 29), 15);
  EXPECT_EQ(cellBackground(22, 29), 1);
  EXPECT_EQ(cellForeground(21, 27), 14);
  EXPECT_EQ(state.phaseMessage, "Alphabetizing the names");
}

TEST(StandardWindows, FilledAsTheProgramExpects) {
  RunState state;
  initRunState(state);
  EXPECT_EQ(state.phaseMessage, "Gathering information");
  // The default message has 21 characters, so integer division gives 38 - 10 = 28.
  EXPECT_EQ(state.messageWindow.layout.left, 38 - 21 / 2);
  EXPECT_EQ(state.noticeWindow.layout.kind, WindowKind::notice);
  EXPECT_EQ(state.noticeWindow.layout.top, 21);
  EXPECT_EQ(state.noticeWindow.layout.left, 23);
  EXPECT_EQ(state.noticeWindow.footer, "Hit any key to continue");
  EXPECT_EQ(state.menuWindow.layout.kind, WindowKind::menu);
  EXPECT_EQ(state.menuWindow.layout.edgeType, EdgeType::doubled);
  EXPECT_EQ(state.menuWindow.footer, std::string(" <Character> \x18 \x19 \x11\xC4\xD9 or use mouse "));
  EXPECT_EQ(state.menuWindow.footer.size(), 34u);
  EXPECT_EQ(state.palette.warningColours.foreground, 14);
  EXPECT_EQ(state.palette.warningColours.background, 4);
}

struct ClosingCase {
  std::string dataPath;
  std::string firstLine;
};

class ClosingScreen : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingScreen, NamesTheDirectory) {
  HeadlessConsole console;
  RunState state;
  state.dataPath = GetParam().dataPath;
  // The state has not been through initRunState; the data path is the one field this test sets.
  showClosingScreen(state);
  EXPECT_EQ(screenRow(7), GetParam().firstLine);
  EXPECT_EQ(screenRow(1), std::string(80, '\xB2'));
  EXPECT_EQ(screenRow(6), "");
  EXPECT_EQ(screenText(2, 31, 17), " *    KINLEX   * ");
  EXPECT_EQ(screenRow(12), "If you have any questions, read the KINLEXxx.DOC file.");
}

// The backslash at the end of the path is dropped, and the full stop belongs to the sentence. A
// path of just a backslash leaves nothing to name, so the blank after RECSCAN goes too.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClosingScreen,
    ::testing::Values(
        ClosingCase{"C:\\PAF\\DATA\\", "KINLEX has finished.  Check the results with RECSCAN C:\\PAF\\DATA."},
        ClosingCase{"A:\\", "KINLEX has finished.  Check the results with RECSCAN A:."},
        ClosingCase{"\\", "KINLEX has finished.  Check the results with RECSCAN."}));

TEST(EndRun, LeavesGreyOnBlackAndTheScreenAsItWas) {
  HeadlessConsole console;
  // Colours other than grey on black, so that the final attribute check can't pass on a value left
  // from the start.
  setColours(14, 4);
  clearScreen();
  writeText("last words");
  int status = testing::runUntilExit([] { endRun(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screenRow(1), "last words");
  EXPECT_EQ(screenBuffer().attribute, makeAttribute(7, 0));
  EXPECT_TRUE(console.backend().shutDown());
}

}  // namespace
}  // namespace kinlex
