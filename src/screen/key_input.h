// Key input for the screens: the key codes of platform/key_codes.h.
#pragma once

#include <functional>

#include "platform/key_codes.h"

namespace kinlex {

// Waits for a key; never 0. Mouse reports are passed by.
int readKey();
// Waits for a key or a mouse report: a key code or a mouse code of
// platform/mouse_event.h; never 0. For the screens that take the mouse.
int readInput();
// readInput, using the wait: the screen is shown, and while no input is
// waiting, `work` is called again and again until it returns false (no
// more to do); then the wait is readInput's. Input is answered only after
// the call under way returns, so each call should take a few milliseconds.
int readInputWhileIdle(const std::function<bool()>& work);
// The code of a key already waiting, or 0 at once.
int pollKey();

}  // namespace kinlex
