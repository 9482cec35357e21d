// Realistic name texts for generated databases: surnames and given names in
// several spellings of the same name (capitals, small letters, mixed case,
// Mc/Mac and O' forms, near-misses), hyphenated names, names with particles
// and a few with IBM PC accented letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbtools/prng.h"

namespace kinlex::dbtools {

constexpr int kMaxGeneratedNameLength = 16;

// count distinct texts of 1 to 16 bytes, none with a zero byte or trailing
// blank, none that reads "NAME" in any letter case (the root name is placed
// by the caller). The same generator state gives the same texts.
std::vector<std::string> makeNameTexts(int32_t count, Prng& rng);

// The text with a-z changed to A-Z; every other byte unchanged.
std::string upperCased(const std::string& text);

}  // namespace kinlex::dbtools
