#include "platform/console.h"
#include "screen/keys.h"

namespace kinlex {

int readKey() {
  for (;;) {
    int key = waitKeyboard();
    if (key != kKeyNone) return key;
  }
}

int pollKey() { return pollKeyboard(); }

}  // namespace kinlex
