#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

// Less than the console's interval between showings (33 ms): a step taken
// sooner after a showing is held back. A machine that stalls the test for
// longer makes the premise of a held-back step void.
constexpr auto kHeldBackAtMost = std::chrono::milliseconds(30);

using testing::HeadlessConsole;
using testing::screenRow;
using testing::screenText;

TEST(Progress, RulerMarksStandWhereTheBarBeginsAndEnds) {
  HeadlessConsole console;
  startProgress();
  EXPECT_EQ(screenText(24, 4, 1), "%");
  EXPECT_EQ(screenText(24, 7, 1), "1");
  EXPECT_EQ(screenText(24, 31, 2), "50");
  EXPECT_EQ(screenText(24, 54, 3), "100");
  EXPECT_EQ(screenRow(24), "   %  1                       50                     100");
}

struct StepCase {
  int step, total;
  std::string percent;  // the six characters "##### "
  int bar;
};

class ProgressStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressStep, ShowsTruncatedPercentAndBar) {
  HeadlessConsole console;
  const StepCase& c = GetParam();
  showProgress(c.step, c.total);
  EXPECT_EQ(screenText(25, 1, 6), c.percent);
  EXPECT_EQ(screenRow(25, false).substr(0, 6 + c.bar + 1), c.percent + std::string(c.bar, '\xDF') + " ");
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, ProgressStep,
                         ::testing::Values(StepCase{1, 200, "    0 ", 0}, StepCase{2, 200, "    1 ", 0},
                                           StepCase{4, 200, "    2 ", 1}, StepCase{200, 200, "  100 ", 50},
                                           StepCase{1, 1, "  100 ", 50}, StepCase{1, 3, "   33 ", 16},
                                           StepCase{65535, 65535, "  100 ", 50},
                                           StepCase{65534, 65535, "   99 ", 49}));

TEST(Progress, BarOnlyGrowsAcrossSteps) {
  HeadlessConsole console;
  for (int i = 1; i <= 10; ++i) showProgress(i, 10);
  EXPECT_EQ(screenRow(25), "  100 " + std::string(50, '\xDF'));
}

TEST(Progress, TotalZeroDrawsNothingOnRow25) {
  HeadlessConsole console;
  showProgress(1, 0);
  EXPECT_EQ(screenRow(25), "");
}

TEST(Progress, ManyStepsShowTheScreenOnlyAFewTimes) {
  // Output is batched: 65,535 steps must not present 65,535 screens.
  HeadlessConsole console;
  startProgress();
  for (int i = 1; i <= 65535; ++i) showProgress(i, 65535);
  EXPECT_LT(console.backend().presents(), 1000);
  EXPECT_EQ(screenText(25, 1, 6), "  100 ");
}

}  // namespace
}  // namespace kinlex

// ---- The display writes only what changed, and every screen is the same
// as when everything is written each time ----
namespace kinlex {
namespace {

// The progress display as it is drawn when every call writes all of it.
void drawRulerInFull() {
  setColours(7, 0);
  moveCursor(24, 1);
  writeText("   %  1                       50                     100");
}

void drawProgressInFull(int32_t step, int32_t total) {
  if (total <= 0) return;
  const float i = static_cast<float>(step);
  const int percent = static_cast<int>(i * 100.0f / static_cast<float>(total));
  const int bar = static_cast<int>(i * 50.0f / static_cast<float>(total));
  moveCursor(25, 1);
  writeNumber(percent, 5);
  writeText(" ");
  if (bar > 0) writeText(std::string(static_cast<size_t>(bar < 74 ? bar : 74), '\xDF'));
}

struct ScreenState {
  std::string cells;
  int row, column;
  uint8_t attribute;
  bool operator==(const ScreenState&) const = default;
};

ScreenState screenState() {
  const ScreenBuffer& s = screenBuffer();
  ScreenState state{"", s.cursorRow, s.cursorColumn, s.attribute};
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      state.cells += static_cast<char>(s.at(r, c).character);
      state.cells += static_cast<char>(s.at(r, c).attribute);
    }
  }
  return state;
}

// One step of a phase: the progress calls and what else the program does
// to the screen between them.
enum class Op { Ruler, Step, Colours, OverwriteRow25, Clear, Message };
struct Action {
  Op op;
  int32_t step = 0;
  int32_t total = 0;
};

std::vector<ScreenState> play(const std::vector<Action>& actions, bool inFull) {
  HeadlessConsole console;
  std::vector<ScreenState> states;
  for (const Action& a : actions) {
    switch (a.op) {
      case Op::Ruler: inFull ? drawRulerInFull() : startProgress(); break;
      case Op::Step: inFull ? drawProgressInFull(a.step, a.total) : showProgress(a.step, a.total); break;
      case Op::Colours: setColours(a.step, a.total); break;
      case Op::OverwriteRow25:
        moveCursor(25, 3);
        writeText("xx");
        break;
      case Op::Clear: clearScreen(); break;
      case Op::Message:
        moveCursor(12, 20);
        writeText("Establishing the new MARR2.DAT");
        break;
    }
    states.push_back(screenState());
  }
  return states;
}

std::vector<Action> phase(int32_t total, bool rulerPerStep, int32_t from = 1, int32_t to = -1) {
  std::vector<Action> actions;
  if (!rulerPerStep) actions.push_back({Op::Ruler});
  for (int32_t i = from; i <= (to < 0 ? total : to); ++i) {
    if (rulerPerStep) actions.push_back({Op::Ruler});
    actions.push_back({Op::Step, i, total});
  }
  return actions;
}

// Steps only, going on with a phase already begun.
std::vector<Action> steps(int32_t total, int32_t from, int32_t to) {
  std::vector<Action> actions;
  for (int32_t i = from; i <= to; ++i) actions.push_back({Op::Step, i, total});
  return actions;
}

std::vector<Action> joined(std::initializer_list<std::vector<Action>> parts) {
  std::vector<Action> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct PlayCase {
  const char* label;
  std::vector<Action> actions;
};

class ProgressScreens : public ::testing::TestWithParam<PlayCase> {};

TEST_P(ProgressScreens, EveryScreenIsTheOneFullDrawingGives) {
  const std::vector<Action>& actions = GetParam().actions;
  const std::vector<ScreenState> drawnInFull = play(actions, true);
  const std::vector<ScreenState> drawn = play(actions, false);
  ASSERT_EQ(drawn.size(), drawnInFull.size());
  for (size_t k = 0; k < drawn.size(); ++k) ASSERT_TRUE(drawn[k] == drawnInFull[k]) << "after action " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ProgressScreens,
    ::testing::Values(
        PlayCase{"onePhase", phase(300, false)}, PlayCase{"rulerEveryStep", phase(250, true)},
        PlayCase{"fewSteps", phase(3, false)}, PlayCase{"oneStep", phase(1, false)},
        // A longer bar left by one phase, a shorter one drawn over it.
        PlayCase{"phaseAfterPhase", joined({phase(120, false), phase(7, true), phase(90, false)})},
        PlayCase{"someoneWritesOnRow25",
                 joined({phase(1000, false, 1, 40), {{Op::OverwriteRow25}}, steps(1000, 41, 100)})},
        PlayCase{"clearedBetweenSteps", joined({phase(500, true, 1, 20), {{Op::Clear}}, steps(500, 21, 50), phase(500, true, 51, 60)})},
        PlayCase{"coloursChangedBetweenSteps",
                 joined({phase(1000, false, 1, 31), {{Op::Colours, 14, 1}}, steps(1000, 32, 60)})},
        PlayCase{"messageBetweenPhases", joined({phase(40, false), {{Op::Message}}, phase(40, true)})},
        // Steps past the total: a bar beyond column 80 and wide numbers.
        PlayCase{"pastTheTotal", joined({phase(2, false, 1, 2), {{Op::Step, 3, 2}, {Op::Step, 3, 2}, {Op::Step, 200, 1},
                                                                 {Op::Step, 200, 1}, {Op::Step, 5000, 1}}})},
        PlayCase{"zeroAndNegative", {{Op::Ruler}, {Op::Step, 0, 10}, {Op::Step, 0, 10}, {Op::Step, -3, 10},
                                     {Op::Step, 1, 0}, {Op::Step, 1, 10}}}),
    [](const ::testing::TestParamInfo<PlayCase>& test) { return std::string(test.param.label); });

TEST(ProgressShowing, TheLastStepIsShownAtOnce) {
  HeadlessConsole console;
  startProgress();
  showProgress(1, 3);
  presentScreen();
  const int before = console.backend().presents();
  showProgress(2, 3);
  EXPECT_EQ(console.backend().presents(), before);  // within the interval
  showProgress(3, 3);
  EXPECT_EQ(console.backend().presents(), before + 1);
}

TEST(ProgressShowing, AScreenWithNothingNewIsNotShownAgain) {
  HeadlessConsole console;
  startProgress();
  showProgress(1, 1000);
  presentScreen();
  const int before = console.backend().presents();
  // Long enough for the throttle to allow a showing; nothing has changed.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  showProgress(2, 1000);
  startProgress();
  showProgress(3, 1000);
  EXPECT_EQ(console.backend().presents(), before);
  // A step that changes the percentage is shown once the interval is over.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  showProgress(10, 1000);
  EXPECT_EQ(console.backend().presents(), before + 1);
  EXPECT_EQ(screenText(25, 1, 6), "    1 ");
}

}  // namespace
}  // namespace kinlex

namespace kinlex {
namespace {

// A drawing the throttle held back is shown by a later step that draws
// nothing new, within a bounded number of steps once the interval is over.
TEST(ProgressShowing, AChangeHeldBackIsShownAFewStepsLater) {
  HeadlessConsole console;
  startProgress();
  showProgress(1, 10000);
  const auto presented = std::chrono::steady_clock::now();
  presentScreen();
  const int before = console.backend().presents();
  showProgress(100, 10000);  // 1 %, within the interval: held back
  if (std::chrono::steady_clock::now() - presented >= kHeldBackAtMost)
    GTEST_SKIP() << "the machine paused longer than the interval between showings";
  EXPECT_EQ(console.backend().presents(), before);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // Steps 101 to 199 draw nothing new (1 %, no bar yet).
  int step = 101;
  while (step < 101 + 64 && console.backend().presents() == before) showProgress(step++, 10000);
  EXPECT_EQ(console.backend().presents(), before + 1);
  const ScreenBuffer& shown = console.backend().lastPresented();
  EXPECT_EQ(shown.at(25, 5).character, '1');
  EXPECT_EQ(shown.at(25, 7).character, ' ');
}

}  // namespace
}  // namespace kinlex

namespace kinlex {
namespace {

// A long loop calls the display only at its ProgressSteps' due steps, every
// 64th item while nothing new is drawn: a drawing the throttle held back
// must still reach the screen within 64 items once the interval is over,
// not after 64 such calls.
TEST(ProgressShowing, AChangeHeldBackInALoopIsShownAtTheNextDueStepAfterTheInterval) {
  HeadlessConsole console;
  constexpr int32_t kTotal = 100000;  // 1 % every 1,000 items, the bar's first cell at 2,000
  ProgressSteps steps(kTotal);
  startProgress();
  int64_t step = 1;
  for (; step < 1000; ++step) steps.showIfDue(step);
  const auto presented = std::chrono::steady_clock::now();
  presentScreen();
  const int before = console.backend().presents();
  steps.showIfDue(step++);  // 1 %, within the interval: held back
  if (std::chrono::steady_clock::now() - presented >= kHeldBackAtMost)
    GTEST_SKIP() << "the machine paused longer than the interval between showings";
  ASSERT_EQ(console.backend().presents(), before);
  ASSERT_EQ(screenText(25, 1, 6), "    1 ");
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // Items 1,001 to 1,064 draw nothing new; the one due among them shows it.
  for (; step <= 1000 + 64 && console.backend().presents() == before; ++step) steps.showIfDue(step);
  EXPECT_EQ(console.backend().presents(), before + 1) << "still not shown at item " << step - 1;
  const ScreenBuffer& shown = console.backend().lastPresented();
  EXPECT_EQ(shown.at(25, 5).character, '1');
  EXPECT_EQ(shown.at(25, 7).character, ' ');
  // And once shown, the due steps that follow show nothing again.
  const int after = console.backend().presents();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  for (; step < 2000; ++step) steps.showIfDue(step);
  EXPECT_EQ(console.backend().presents(), after);
}

}  // namespace
}  // namespace kinlex
