#include "matching/letter_folding.h"

#include <cstdint>

namespace kinlex {
namespace {

// Base letters of the PC character set's bytes 0x80-0xA5; blank for the
// signs among them.
constexpr std::string_view kAccentedBase =
    "CUEAAAACEEEIIIAAEAAOOOUUYOU     AIOUNN";

// Small forms of the accented capitals.
uint8_t smallAccented(uint8_t byte) {
  switch (byte) {
    case 0x80: return 0x87;  // C cedilla
    case 0x8E: return 0x84;  // A diaeresis
    case 0x8F: return 0x86;  // A ring
    case 0x90: return 0x82;  // E acute
    case 0x92: return 0x91;  // AE
    case 0x99: return 0x94;  // O diaeresis
    case 0x9A: return 0x81;  // U diaeresis
    case 0xA5: return 0xA4;  // N tilde
    default: return byte;
  }
}

}  // namespace

std::string baseLetters(std::string_view pcText) {
  std::string letters;
  letters.reserve(pcText.size());
  for (char c : pcText) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') {
      letters.push_back(c);
    } else if (byte >= 'a' && byte <= 'z') {
      letters.push_back(static_cast<char>(byte - 'a' + 'A'));
    } else if (byte == 0x91 || byte == 0x92) {
      letters += "AE";
    } else if (byte == 0xE1) {
      letters += "SS";
    } else if (byte >= 0x80 && byte <= 0xA5 && kAccentedBase[byte - 0x80] != ' ') {
      letters.push_back(kAccentedBase[byte - 0x80]);
    }
  }
  return letters;
}

std::string caseFolded(std::string_view pcText) {
  size_t end = pcText.size();
  while (end > 0 && pcText[end - 1] == ' ') --end;
  std::string folded(pcText.substr(0, end));
  for (char& c : folded) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') {
      c = static_cast<char>(byte - 'A' + 'a');
    } else {
      c = static_cast<char>(smallAccented(byte));
    }
  }
  return folded;
}

}  // namespace kinlex
