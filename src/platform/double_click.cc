/*
 * Turns the second of two equal click codes into a double-click code, keeping one pending click
 * between calls.
 */
#include "platform/double_click.h"

#include "platform/mouse_event.h"

namespace kinlex {

int DoubleClickDetector::classify(int code, std::chrono::steady_clock::time_point now) {
  const auto event = mouseEventOf(code);
  if (!event || event->action != MouseAction::kClick) {
    lastClick_ = 0;
    return code;
  }
  // A press exactly 400 ms later still pairs; one after 401 ms becomes the new pending click.
  if (lastClick_ == code && now - lastClickTime_ <= kDoubleClickInterval) {
    lastClick_ = 0;
    return mouseCode(MouseAction::kDoubleClick, event->row, event->column);
  }
  lastClick_ = code;
  lastClickTime_ = now;
  return code;
}

}  // namespace kinlex
