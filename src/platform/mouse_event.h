// Mouse reports as the console hands them on: one code each, above every
// key code, so that a screen reading keys can tell them apart. Only what
// the screens use is reported: a left click (single or double) on a cell
// of the 80x25 screen and a turn of the wheel over it.
#pragma once

#include <optional>

#include "platform/screen_buffer.h"

namespace kinlex {

enum class MouseAction { kClick = 1, kDoubleClick = 2, kWheelUp = 3, kWheelDown = 4 };

struct MouseEvent {
  MouseAction action = MouseAction::kClick;
  int row = 1;     // 1-25
  int column = 1;  // 1-80
  bool operator==(const MouseEvent&) const = default;
};

constexpr int kMouseCodeBase = 0x1000000;

constexpr int mouseCode(MouseAction action, int row, int column) {
  return kMouseCodeBase | static_cast<int>(action) << 16 | row << 8 | column;
}
constexpr int mouseCode(const MouseEvent& event) { return mouseCode(event.action, event.row, event.column); }

constexpr bool isMouseCode(int code) { return code >= kMouseCodeBase; }

// The event of a mouse code; nothing for a key code or a malformed code.
constexpr std::optional<MouseEvent> mouseEventOf(int code) {
  if (!isMouseCode(code)) return std::nullopt;
  const int action = (code >> 16) & 0xFF;
  const int row = (code >> 8) & 0xFF;
  const int column = code & 0xFF;
  if (action < 1 || action > 4 || row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns)
    return std::nullopt;
  return MouseEvent{static_cast<MouseAction>(action), row, column};
}

}  // namespace kinlex
