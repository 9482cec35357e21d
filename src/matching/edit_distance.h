// The edit distance of two texts: the fewest single-byte insertions,
// deletions and substitutions that turn one into the other.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinlex {

// The distance when it is at most limit, else limit + 1 (the work stops
// as soon as the limit cannot be kept).
int boundedEditDistance(std::string_view a, std::string_view b, int limit);

// One text compared with many others, as boundedEditDistance compares
// them: for a text of up to 64 bytes each comparison works on a whole
// column of the distance table at once (one bit a row), so it costs a few
// operations a byte of the other text; longer texts are compared row by
// row.
class EditDistancePattern {
 public:
  explicit EditDistancePattern(std::string_view text);
  // boundedEditDistance(text, other, limit).
  int boundedDistanceTo(std::string_view other, int limit) const;

 private:
  std::string text_;
  // For each byte, the rows (bit i for the text's byte i) that hold it.
  std::array<uint64_t, 256> rowsOf_{};
};

}  // namespace kinlex
