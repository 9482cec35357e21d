#include "driver/phase_services.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace kinlex {

void startProgress() {
  setColours(7, 0);
  moveCursor(24, 1);
  writeText("   %  1                       50                     100");
}

void showProgress(int32_t step, int32_t total) {
  if (total <= 0) return;
  // Single precision, truncated towards zero: item 1 of 200 shows 0 %, the
  // last item always 100 % and a full bar of 50.
  const float i = static_cast<float>(step);
  const int percent = static_cast<int>(i * 100.0f / static_cast<float>(total));
  const int bar = static_cast<int>(i * 50.0f / static_cast<float>(total));
  moveCursor(25, 1);
  writeNumber(percent, 5);
  writeText(" ");
  if (bar > 0) writeText(std::string(static_cast<size_t>(bar < 74 ? bar : 74), '\xDF'));
  presentScreenThrottled();
  actOnTerminationSignal();
}

}  // namespace kinlex
