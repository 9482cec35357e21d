#include "run/progress_steps.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kinlex {
namespace {

// Over every step of loops of many lengths: each step whose percentage or
// bar differs from the step before is shown, so is the last, no two shown
// steps are more than 64 apart, and a step not shown draws what the last
// shown one drew (so that calling the display there would change nothing).
TEST(ProgressStepsTest, EveryChangeIsShownAndTheStepsBetweenDrawTheSame) {
  for (int32_t total :
       {1, 2, 3, 49, 50, 63, 64, 65, 99, 100, 101, 129, 199, 200, 1000, 4097, 32767, 65535, 65536, 1000003}) {
    SCOPED_TRACE(total);
    ProgressSteps steps(total);
    int64_t lastShown = 0;
    int64_t shownCount = 0;
    for (int64_t step = 1; step <= total; ++step) {
      const bool changes = step == 1 || progressCells(step, total) != progressCells(step - 1, total);
      if (steps.due(step)) {
        EXPECT_GT(steps.nextDue(), lastShown);
        steps.shown(step);
        EXPECT_GT(steps.nextDue(), step);
        lastShown = step;
        ++shownCount;
        continue;
      }
      ASSERT_FALSE(changes) << step;
      ASSERT_NE(step, total);
      ASSERT_LT(step - lastShown, 64) << step;
      ASSERT_EQ(progressCells(step, total), progressCells(lastShown, total)) << step;
      ASSERT_EQ(steps.nextDue() > step, true);
    }
    EXPECT_EQ(lastShown, total);
    // Far fewer calls than steps in a long loop.
    if (total >= 65535) {
      EXPECT_LT(shownCount, total / 40);
    }
  }
}

// The cells are those the display draws: single precision, truncated.
TEST(ProgressStepsTest, CellsAreThePercentageAndTheBar) {
  struct Case {
    int64_t step;
    int32_t total;
    int64_t percent;
    int64_t bar;
  };
  for (const Case& c : {Case{1, 200, 0, 0}, Case{2, 200, 1, 0}, Case{4, 200, 2, 1}, Case{200, 200, 100, 50},
                        Case{65534, 65535, 99, 49}, Case{1, 1, 100, 50}, Case{3, 7, 42, 21}}) {
    SCOPED_TRACE(std::to_string(c.step) + " of " + std::to_string(c.total));
    EXPECT_EQ(progressCells(c.step, c.total), c.percent * 65536 + c.bar);
  }
}

}  // namespace
}  // namespace kinlex
