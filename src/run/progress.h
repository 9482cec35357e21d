// The progress display of the long phases: a ruler on row 24, the percentage
// and a bar on row 25.
#pragma once

#include <cstdint>

namespace kinlex {

// The percentage and the length of the bar the display draws for step of
// total (total above 0).
struct ProgressCells {
  int percent;
  int bar;
};
ProgressCells progressCellsFor(int64_t step, int32_t total);

// A step that draws nothing new asks for a throttled showing when it is this
// many steps past the last step that asked, so that a change the throttle's
// interval held back is shown at most this many steps after the interval
// without a clock reading at every step; ProgressSteps calls the display at
// least this often.
constexpr int64_t kStepsPerThrottledShowing = 64;

void startProgress();
// Step `step` of `total`; nothing when total is not above 0. Also acts on a
// termination signal that arrived meanwhile.
void showProgress(int32_t step, int32_t total);

}  // namespace kinlex
