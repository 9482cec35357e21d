// The published rules: keep the first letter; code the others b f p v 1,
// c g j k q s x z 2, d t 3, l 4, m n 5, r 6; letters with the same code
// next to each other count once (the first letter included), also when
// only h or w stands between them, while a vowel (a e i o u y) between
// them makes them count twice; pad with zeros or cut to three digits.
#include "matching/soundex.h"

#include "matching/letter_folding.h"

namespace kinlex {
namespace {

// Digit of each letter A-Z; '0' for the vowels, '-' for H and W.
constexpr std::string_view kLetterDigits = "0123012-02245501262301-202";

char digitOf(char letter) { return kLetterDigits[letter - 'A']; }

}  // namespace

std::string americanSoundex(std::string_view pcText) {
  const std::string letters = baseLetters(pcText);
  if (letters.empty()) return {};
  std::string code(1, letters[0]);
  char previous = digitOf(letters[0]);
  for (size_t i = 1; i < letters.size() && code.size() < 4; ++i) {
    const char digit = digitOf(letters[i]);
    if (digit == '-') continue;  // h and w do not part equal codes
    if (digit != '0' && digit != previous) code.push_back(digit);
    previous = digit;
  }
  code.resize(4, '0');
  return code;
}

}  // namespace kinlex
