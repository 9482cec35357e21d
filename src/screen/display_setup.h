// The display query at start-up: the text screen's size and the mouse.
#pragma once

#include <cstdint>

namespace kinlex {

struct DisplayInfo {
  int16_t screenRows = 0;
  int16_t screenColumns = 0;
  int16_t mouseButtons = 0;
};

// Fills the record; returns 0 (the query status). Nothing in the program
// reads the mouse, so no mouse is looked for and nothing is confined.
int setupDisplay(DisplayInfo& info);

}  // namespace kinlex
