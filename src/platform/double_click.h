// Tells a double click from two clicks: the terminal reports each press on
// its own, and a second press on the same cell soon after the first is the
// double click. A third press starts over, so it is a click again.
#pragma once

#include <chrono>

namespace kinlex {

constexpr std::chrono::milliseconds kDoubleClickInterval{400};

class DoubleClickDetector {
 public:
  // The code as it goes on: a click code that follows a click on the same
  // cell within kDoubleClickInterval becomes the double click's code; every
  // other code (keys, wheel) is unchanged and ends a pair.
  int classify(int code, std::chrono::steady_clock::time_point now);

 private:
  int lastClick_ = 0;  // the click code waiting for its pair, 0 for none
  std::chrono::steady_clock::time_point lastClickTime_{};
};

}  // namespace kinlex
