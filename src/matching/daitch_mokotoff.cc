// The published rules: the name is read from left to right, each time the
// longest letter group of the chart that starts there is coded, by the
// chart's column for the start of the name, for a group followed by a
// vowel (A E I O U), or for any other place; a group of the same code as
// the group just before it is coded once, while a group left uncoded (a
// vowel after the start) parts them; the digits are cut or padded with
// zeros to six.
#include "matching/daitch_mokotoff.h"

#include <algorithm>
#include <array>

#include "matching/letter_folding.h"

namespace kinlex {
namespace {

// The codes of one way a group sounds: at the start, before a vowel,
// elsewhere; "" is not coded.
using Columns = std::array<std::string_view, 3>;

struct Group {
  std::string_view letters;
  Columns codes;
  Columns otherWay;  // all empty when the group sounds one way only
};

constexpr Columns kOneWay{"", "", ""};
constexpr Columns kVowelPair{"0", "1", ""};
constexpr Columns kVowel{"0", "", ""};
constexpr Columns kFour{"4", "4", "4"};
constexpr Columns kFive{"5", "5", "5"};
constexpr Columns kSeven{"7", "7", "7"};
constexpr Columns kThree{"3", "3", "3"};
constexpr Columns kStartTwoThenFour{"2", "4", "4"};
constexpr Columns kStartTwoThenFortyThree{"2", "43", "43"};

constexpr Group kChart[] = {
    {"AI", kVowelPair, kOneWay}, {"AJ", kVowelPair, kOneWay}, {"AY", kVowelPair, kOneWay},
    {"AU", {"0", "7", ""}, kOneWay}, {"A", kVowel, kOneWay},
    {"B", kSeven, kOneWay},
    {"CHS", {"5", "54", "54"}, kOneWay}, {"CH", kFive, kFour}, {"CK", kFive, {"45", "45", "45"}},
    {"CZS", kFour, kOneWay}, {"CSZ", kFour, kOneWay}, {"CZ", kFour, kOneWay}, {"CS", kFour, kOneWay},
    {"C", kFive, kFour},
    {"DRZ", kFour, kOneWay}, {"DRS", kFour, kOneWay}, {"DSH", kFour, kOneWay}, {"DSZ", kFour, kOneWay},
    {"DS", kFour, kOneWay}, {"DZH", kFour, kOneWay}, {"DZS", kFour, kOneWay}, {"DZ", kFour, kOneWay},
    {"DT", kThree, kOneWay}, {"D", kThree, kOneWay},
    {"EI", kVowelPair, kOneWay}, {"EJ", kVowelPair, kOneWay}, {"EY", kVowelPair, kOneWay},
    {"EU", {"1", "1", ""}, kOneWay}, {"E", kVowel, kOneWay},
    {"FB", kSeven, kOneWay}, {"F", kSeven, kOneWay},
    {"G", kFive, kOneWay},
    {"H", {"5", "5", ""}, kOneWay},
    {"IA", {"1", "", ""}, kOneWay}, {"IE", {"1", "", ""}, kOneWay}, {"IO", {"1", "", ""}, kOneWay},
    {"IU", {"1", "", ""}, kOneWay}, {"I", kVowel, kOneWay},
    {"J", {"1", "", ""}, kFour},
    {"KS", {"5", "54", "54"}, kOneWay}, {"KH", kFive, kOneWay}, {"K", kFive, kOneWay},
    {"L", {"8", "8", "8"}, kOneWay},
    {"MN", {"66", "66", "66"}, kOneWay}, {"M", {"6", "6", "6"}, kOneWay},
    {"NM", {"66", "66", "66"}, kOneWay}, {"N", {"6", "6", "6"}, kOneWay},
    {"OI", kVowelPair, kOneWay}, {"OJ", kVowelPair, kOneWay}, {"OY", kVowelPair, kOneWay}, {"O", kVowel, kOneWay},
    {"PF", kSeven, kOneWay}, {"PH", kSeven, kOneWay}, {"P", kSeven, kOneWay},
    {"Q", kFive, kOneWay},
    {"RZ", {"94", "94", "94"}, kFour}, {"RS", {"94", "94", "94"}, kFour}, {"R", {"9", "9", "9"}, kOneWay},
    {"SCHTSCH", kStartTwoThenFour, kOneWay}, {"SCHTSH", kStartTwoThenFour, kOneWay},
    {"SCHTCH", kStartTwoThenFour, kOneWay}, {"SHTCH", kStartTwoThenFour, kOneWay},
    {"SHTSH", kStartTwoThenFour, kOneWay}, {"SHCH", kStartTwoThenFour, kOneWay},
    {"STSCH", kStartTwoThenFour, kOneWay}, {"STCH", kStartTwoThenFour, kOneWay},
    {"STRZ", kStartTwoThenFour, kOneWay}, {"STRS", kStartTwoThenFour, kOneWay},
    {"STSH", kStartTwoThenFour, kOneWay}, {"SZCZ", kStartTwoThenFour, kOneWay},
    {"SZCS", kStartTwoThenFour, kOneWay}, {"SC", kStartTwoThenFour, kOneWay},
    {"SCHT", kStartTwoThenFortyThree, kOneWay}, {"SCHD", kStartTwoThenFortyThree, kOneWay},
    {"SHT", kStartTwoThenFortyThree, kOneWay}, {"SZT", kStartTwoThenFortyThree, kOneWay},
    {"SHD", kStartTwoThenFortyThree, kOneWay}, {"SZD", kStartTwoThenFortyThree, kOneWay},
    {"ST", kStartTwoThenFortyThree, kOneWay}, {"SD", kStartTwoThenFortyThree, kOneWay},
    {"SCH", kFour, kOneWay}, {"SH", kFour, kOneWay}, {"SZ", kFour, kOneWay}, {"S", kFour, kOneWay},
    {"TTSCH", kFour, kOneWay}, {"TTCH", kFour, kOneWay}, {"TTSZ", kFour, kOneWay}, {"TSCH", kFour, kOneWay},
    {"TCH", kFour, kOneWay}, {"TRZ", kFour, kOneWay}, {"TRS", kFour, kOneWay}, {"TSH", kFour, kOneWay},
    {"TTS", kFour, kOneWay}, {"TTZ", kFour, kOneWay}, {"TZS", kFour, kOneWay}, {"TSZ", kFour, kOneWay},
    {"TS", kFour, kOneWay}, {"TC", kFour, kOneWay}, {"TZ", kFour, kOneWay}, {"TH", kThree, kOneWay},
    {"T", kThree, kOneWay},
    {"UI", kVowelPair, kOneWay}, {"UJ", kVowelPair, kOneWay}, {"UY", kVowelPair, kOneWay},
    {"UE", kVowel, kOneWay}, {"U", kVowel, kOneWay},
    {"V", kSeven, kOneWay}, {"W", kSeven, kOneWay},
    {"X", {"5", "54", "54"}, kOneWay},
    {"Y", {"1", "", ""}, kOneWay},
    {"ZHDZH", kStartTwoThenFour, kOneWay}, {"ZDZH", kStartTwoThenFour, kOneWay},
    {"ZDZ", kStartTwoThenFour, kOneWay}, {"ZHD", kStartTwoThenFortyThree, kOneWay},
    {"ZD", kStartTwoThenFortyThree, kOneWay}, {"ZSCH", kFour, kOneWay}, {"ZSH", kFour, kOneWay},
    {"ZH", kFour, kOneWay}, {"ZS", kFour, kOneWay}, {"Z", kFour, kOneWay},
};

constexpr size_t kCodeLength = 6;

bool isVowel(char letter) { return std::string_view("AEIOU").find(letter) != std::string_view::npos; }

// The longest group of the chart at the start of the letters. Every letter
// A-Z starts at least its one-letter group.
const Group& longestGroupAt(std::string_view letters) {
  const Group* best = nullptr;
  for (const Group& group : kChart) {
    // The first letter alone rules out nearly every group, without a compare.
    if (group.letters[0] != letters[0] || letters.substr(0, group.letters.size()) != group.letters) continue;
    if (best == nullptr || group.letters.size() > best->letters.size()) best = &group;
  }
  return *best;
}

// One way of reading the name so far.
struct Reading {
  std::string digits;
  std::string_view lastCode;  // of the group just before; "" after an uncoded one
  bool operator==(const Reading&) const = default;
};

void addCode(Reading& reading, std::string_view code) {
  const bool repeatsLast = !code.empty() && reading.lastCode.size() >= code.size() &&
                           reading.lastCode.substr(reading.lastCode.size() - code.size()) == code;
  if (!repeatsLast) reading.digits += code;
  reading.lastCode = code;
}

}  // namespace

std::vector<std::string> daitchMokotoffCodes(std::string_view pcText) {
  const std::string letters = baseLetters(pcText);
  if (letters.empty()) return {};
  std::vector<Reading> readings{Reading{}};
  size_t at = 0;
  while (at < letters.size()) {
    const Group& group = longestGroupAt(std::string_view(letters).substr(at));
    const size_t next = at + group.letters.size();
    const int column = at == 0 ? 0 : (next < letters.size() && isVowel(letters[next])) ? 1 : 2;
    const bool twoWays = !group.otherWay[0].empty() || !group.otherWay[1].empty() || !group.otherWay[2].empty();
    std::vector<Reading> nextReadings;
    for (const Reading& reading : readings) {
      Reading first = reading;
      addCode(first, group.codes[column]);
      nextReadings.push_back(first);
      if (twoWays) {
        Reading second = reading;
        addCode(second, group.otherWay[column]);
        nextReadings.push_back(second);
      }
    }
    // Readings that already have six digits and end alike go on alike.
    for (Reading& reading : nextReadings)
      if (reading.digits.size() > kCodeLength) reading.digits.resize(kCodeLength);
    std::vector<Reading> distinct;
    for (const Reading& reading : nextReadings)
      if (std::find(distinct.begin(), distinct.end(), reading) == distinct.end()) distinct.push_back(reading);
    readings = std::move(distinct);
    at = next;
  }
  std::vector<std::string> codes;
  for (Reading& reading : readings) {
    std::string code = reading.digits.substr(0, kCodeLength);
    code.resize(kCodeLength, '0');
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

}  // namespace kinlex
