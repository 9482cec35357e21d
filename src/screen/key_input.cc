/*
 * Turns the console's waits into calls that return only with real input, by waiting again whenever
 * a wait ends with kKeyNone.
 */
#include "screen/key_input.h"

#include "platform/console.h"
#include "platform/key_codes.h"

namespace kinlex {

int readKey() {
  for (;;) {
    int key = waitKeyboard();
    if (key != kKeyNone) return key;
  }
}

int readInput() {
  for (;;) {
    int input = waitInput();
    if (input != kKeyNone) return input;
  }
}

int readInputWhileIdle(const std::function<bool()>& work) {
  // Input is tested before each call of work, so a key already waiting keeps work from running
  // even once.
  while (!inputWaiting() && work()) {
  }
  return readInput();
}

int pollKey() { return pollKeyboard(); }

}  // namespace kinlex
