// The edit distance of two texts: the fewest single-byte insertions,
// deletions and substitutions that turn one into the other.
#pragma once

#include <string_view>

namespace kinlex {

// The distance when it is at most limit, else limit + 1 (the work stops
// as soon as the limit cannot be kept).
int boundedEditDistance(std::string_view a, std::string_view b, int limit);

}  // namespace kinlex
