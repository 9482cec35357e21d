#include "run/progress.h"

#include <string>

#include "platform/colours.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace kinlex {
namespace {

constexpr std::string_view kRuler = "   %  1                       50                     100";
constexpr int kMaxBar = 74;

// What the progress display last drew, while the screen's cells are as it
// left them (the console's content version unchanged): a call that would
// write the same cells again only puts the cursor where the writing would
// have left it.
struct ProgressDrawn {
  uint64_t contentVersion = 0;
  bool valid = false;
  bool ruler = false;
  int percent = -1;
  int bar = -1;
  uint8_t attribute = 0;
};
ProgressDrawn drawn;
// The step that last asked for a showing.
int64_t stepAskedToShow = 0;

void forgetDrawnUnlessIntact() {
  if (!drawn.valid || drawn.contentVersion != screenContentVersion()) drawn = ProgressDrawn{};
}

void noteDrawn() {
  drawn.valid = true;
  drawn.contentVersion = screenContentVersion();
}

}  // namespace

void startProgress() {
  setColours(kGrey, kBlack);
  forgetDrawnUnlessIntact();
  if (drawn.ruler) {
    moveCursor(24, 1 + static_cast<int>(kRuler.size()));
    return;
  }
  moveCursor(24, 1);
  writeText(kRuler);
  drawn.ruler = true;
  noteDrawn();
}

ProgressCells progressCellsFor(int64_t step, int32_t total) {
  // Single precision, truncated towards zero: item 1 of 200 shows 0 %, the
  // last item always 100 % and a full bar of 50.
  const float i = static_cast<float>(step);
  const float whole = static_cast<float>(total);
  return {static_cast<int>(i * 100.0f / whole), static_cast<int>(i * 50.0f / whole)};
}

void showProgress(int32_t step, int32_t total) {
  if (total <= 0) return;
  const auto [percent, bar] = progressCellsFor(step, total);
  const uint8_t attribute = screenBuffer().attribute;
  forgetDrawnUnlessIntact();
  // Only a number of five digits and a bar short of column 80 leave the
  // cursor where moveCursor can put it; anything else is written again.
  const bool ordinary = percent >= 0 && percent <= 99999 && bar < kMaxBar;
  const bool same = ordinary && drawn.percent == percent && drawn.bar == bar && drawn.attribute == attribute;
  if (same) {
    moveCursor(25, 7 + (bar > 0 ? bar : 0));
  } else {
    moveCursor(25, 1);
    writeNumber(percent, 5);
    writeText(" ");
    if (bar > 0) writeText(std::string(static_cast<size_t>(bar < kMaxBar ? bar : kMaxBar), '\xDF'));
    drawn.percent = percent;
    drawn.bar = bar;
    drawn.attribute = attribute;
    noteDrawn();
  }
  // The last step is shown at once: a phase shorter than the throttle's
  // interval still shows its ruler and its full bar before the next one.
  // A step that draws nothing new asks for a throttled showing once it is
  // kStepsPerThrottledShowing steps past the last that asked (or the steps
  // went back), counted in steps and not in calls: a loop that calls only
  // at its ProgressSteps' due steps asks at each of them, one that calls at
  // every step reads the clock no more often.
  const int64_t sinceAsked = int64_t{step} - stepAskedToShow;
  if (step == total) {
    presentScreen();
    stepAskedToShow = step;
  } else if (!same || sinceAsked < 0 || sinceAsked >= kStepsPerThrottledShowing) {
    presentScreenThrottled();
    stepAskedToShow = step;
  }
  actOnTerminationSignal();
}

}  // namespace kinlex
