// The sixteen colours of the text screen, by the numbers setColours and the
// cell attributes use (foreground 0-15, background 0-7; a foreground of 16
// or more blinks).
#pragma once

#include <cstdint>

namespace kinlex {

enum Colour : int16_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

}  // namespace kinlex
