// Where the screen buffer is shown and where keys come from. The terminal
// backend draws on a real terminal through ncursesw; the headless backend
// serves tests with scripted keys.
#pragma once

#include "platform/screen_buffer.h"

namespace kinlex {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Make the device show the buffer. Called when the program waits for a key,
  // when a phase message is shown, and at most ~30 times a second from the
  // progress display.
  virtual void present(const ScreenBuffer& screen) = 0;
  // A key code (character code 1-255, or scan code x 256) or a mouse code
  // (platform/mouse_event.h), or 0 when nothing is waiting. Never blocks.
  virtual int pollKey() = 0;
  // True when a key or a mouse report is waiting, or the start of one has
  // come, so that waitKey would answer without the user; takes nothing.
  // Never blocks.
  virtual bool inputWaiting() = 0;
  // Waits for a key or a mouse report and returns its code (never 0).
  virtual int waitKey() = 0;
  virtual void bell() = 0;
  // Called once when the program ends: give the device back in its normal
  // state, leaving the last screen readable.
  virtual void shutdown(const ScreenBuffer& screen) = 0;
};

}  // namespace kinlex
