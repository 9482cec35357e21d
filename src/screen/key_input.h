// Key input for the screens: the key codes of platform/key_codes.h.
#pragma once

#include "platform/key_codes.h"

namespace kinlex {

// Waits for a key; never 0.
int readKey();
// The code of a key already waiting, or 0 at once.
int pollKey();

}  // namespace kinlex
