#include "run/progress_steps.h"

#include <algorithm>

#include "run/progress.h"

namespace kinlex {

int64_t progressCells(int64_t step, int32_t total) {
  const ProgressCells cells = progressCellsFor(step, total);
  return static_cast<int64_t>(cells.percent) * 65536 + cells.bar;
}

void ProgressSteps::shown(int64_t step) {
  const int64_t last = std::min<int64_t>(step + kStepsPerThrottledShowing, total_);
  if (step >= last) {
    next_ = step + 1;
    return;
  }
  // The cells grow with the step: the first step after `step` that draws
  // others is found by halving, within the steps up to `last`.
  const int64_t drawn = progressCells(step, total_);
  int64_t low = step + 1;
  int64_t high = last;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (progressCells(middle, total_) != drawn) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  next_ = low;
}

void ProgressSteps::show(int64_t step, bool ruler) {
  if (ruler) startProgress();
  showProgress(static_cast<int32_t>(step), total_);
  shown(step);
}

}  // namespace kinlex
