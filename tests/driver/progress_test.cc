/*
 * Checks the progress display on a headless console: the ruler that startProgress puts on row 24,
 * and the percentage and bar that showProgress puts on row 25. Each test makes its HeadlessConsole
 * before the first drawing call, then reads the rows back as text.
 */
#include <gtest/gtest.h>

#include "driver/phase_services.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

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
  // The bar starts in column 7, after the six percent characters, so its fiftieth cell is column
  // 56, where the 100 ends. The 50 starts over the 25th cell, column 31.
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
  // The blank compared after the bar catches a bar that is one cell too long.
  EXPECT_EQ(screenRow(25, false).substr(0, 6 + c.bar + 1), c.percent + std::string(c.bar, '\xDF') + " ");
}

// Both quotients are cut off, not rounded: 1 of 3 gives 100 / 3 = 33 percent and 50 / 3 = 16
// cells, and 65534 of 65535 stays at 99 and 49.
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
