/*
 * Copies one screen row out as raw bytes; row counts from 1, so row 1 reads cells[0].
 */
#include "platform/screen_buffer.h"

namespace kinlex {

std::string ScreenBuffer::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int c = 0; c < kScreenColumns; ++c) text.push_back(static_cast<char>(cells[row - 1][c].character));
  return text;
}

}  // namespace kinlex
