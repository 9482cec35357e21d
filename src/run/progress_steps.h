// The steps of a long loop at which its progress display is to be called:
// where the percentage or the bar it draws changes, every 64th step
// between (so that a termination signal and a change the display's
// throttle held back are seen soon), and the last step. A step between
// those would draw the same cells and leave the cursor where it is.
#pragma once

#include <cstdint>

namespace kinlex {

class ProgressSteps {
 public:
  explicit ProgressSteps(int32_t total) : total_(total) {}
  // Whether step (counted from 1, in order) is one to show; each step
  // shown must be told with shown().
  bool due(int64_t step) const { return step >= next_; }
  void shown(int64_t step);
  // The next step to show.
  int64_t nextDue() const { return next_; }
  // When step is due: the progress display called for it (with the ruler
  // first where every step draws it) and the step told shown. Inline, so
  // that a loop's steps between those due cost a comparison, not a call.
  void showIfDue(int64_t step, bool ruler = false) {
    if (due(step)) show(step, ruler);
  }

 private:
  void show(int64_t step, bool ruler);

  int32_t total_;
  int64_t next_ = 1;
};

// The percentage and bar the progress display draws for step of total.
int64_t progressCells(int64_t step, int32_t total);

}  // namespace kinlex
