// Header counts, value-field normalization and name-record text.
#include "layout/formats.h"

#include <cstring>
#include <limits>

namespace kinlex {

namespace {
constexpr int kCountStart = 1;   // bytes 2-11 of the header
constexpr int kCountLength = 10;
}  // namespace

// The number is read like a decimal number typed by hand: leading blanks
// skipped, an optional sign, then the digits up to the first character that
// is not a digit ("  12x" gives 12, "1 2" gives 1). No digits give 0. A
// count cannot be below zero, so a negative number gives 0 as well; a
// number too large for 32 bits gives the largest signed 32-bit value.
int32_t parseHeaderCount(const uint8_t* header, int length) {
  int end = kCountStart + kCountLength;
  if (length < end) end = length;
  int pos = kCountStart;
  while (pos < end && header[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < end && (header[pos] == '+' || header[pos] == '-')) {
    negative = header[pos] == '-';
    ++pos;
  }
  int64_t value = 0;
  bool anyDigit = false;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  while (pos < end && header[pos] >= '0' && header[pos] <= '9') {
    anyDigit = true;
    value = value * 10 + (header[pos] - '0');
    if (value > kMax) value = kMax + 1;  // ten digits cannot overflow 64 bits; keep it bounded
    ++pos;
  }
  if (!anyDigit || negative) return 0;
  return value > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
}

std::array<uint8_t, kNameRecordLength> composeNameHeader(int32_t count) {
  std::array<uint8_t, kNameRecordLength> header;
  header.fill(' ');
  // Nine digits fit behind the leading blank; name numbers stay far below.
  if (count < 0) count = 0;
  if (count > 999999999) count = 999999999;
  std::string digits = std::to_string(count);
  std::memcpy(header.data() + 1, digits.data(), digits.size());
  header[11] = '0';  // " 0" at bytes 11-12, then nine blanks
  return header;
}

namespace {

// Eight bytes as a word, the first the least significant, on any host.
uint64_t littleEndianWord(const uint8_t* p) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
  return word;
}

// The high bit of each byte of the word that is zero, and no other bit.
uint64_t zeroBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

}  // namespace

// The text's 17 bytes as two words and one byte, each word searched for a
// zero byte at once.
size_t nameRecordTextLength(const uint8_t* record) {
  static_assert(kNameTextLength == 17 && kNameTextOffset + kNameTextLength <= kNameRecordLength);
  const uint8_t* text = record + kNameTextOffset;
  for (size_t w = 0; w < 2; ++w) {
    const uint64_t zeros = zeroBytes(littleEndianWord(text + 8 * w));
    if (zeros != 0) return 8 * w + static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
  }
  return text[16] == 0 ? 16 : 17;
}

std::string nameRecordText(const uint8_t* record) {
  return std::string(reinterpret_cast<const char*>(record + kNameTextOffset), nameRecordTextLength(record));
}

}  // namespace kinlex
