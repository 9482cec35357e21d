// Capitalization against a reference written as the rules read, one step
// after the other on a string, on many generated texts made of the pieces
// the rules look for: blanks, marks, apostrophes, joining words and
// prefixes, in every letter case, under every setting of the three
// switches. The program's restyling must give the same text every time.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "styling/capitalize.h"

namespace kinlex {
namespace {

// ---- The reference ----
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether the characters from index `at` are, ignoring case, exactly `word`
// (all of it must fit in the text).
bool hasAt(const std::string& text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (upper(text[at + i]) != word[i]) return false;
  return true;
}

void replaceAt(std::string& text, size_t at, std::string_view with) { text.replace(at, with.size(), with); }

void removeTrailingBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

void casePass(std::string& text, bool capitalizeFirst) {
  if (text.size() <= 2) return;
  if (capitalizeFirst) text[0] = upper(text[0]);
  for (size_t i = 1; i < text.size(); ++i) text[i] = lower(text[i]);
}

void wholeNameExceptions(std::string& text) {
  const bool exception = text.size() == 3 ? hasAt(text, 0, "III") || hasAt(text, 0, "USA")
                                          : text.size() == 2 && hasAt(text, 0, "IV");
  if (!exception) return;
  for (char& c : text) c = upper(c);
}

void wordsAfterBlanks(std::string& text) {
  for (size_t b = text.find(' '); b != std::string::npos; b = text.find(' ', b + 1)) {
    const size_t next = b + 1;
    if (next >= text.size()) break;
    if (hasAt(text, next, "OR "))
      replaceAt(text, next, "or");
    else if (hasAt(text, next, "OF "))
      replaceAt(text, next, "of");
    else
      text[next] = upper(text[next]);
  }
}

void lettersAfterPunctuation(std::string& text) {
  for (char mark : std::string_view(",()?][.\"-/")) {
    for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1))
      if (p + 1 < text.size()) text[p + 1] = upper(text[p + 1]);
  }
}

// A letter after an apostrophe that is the last character is left alone; a
// possessive "'s " keeps its s small.
void lettersAfterApostrophes(std::string& text) {
  for (size_t p = text.find('\''); p != std::string::npos; p = text.find('\'', p + 1)) {
    const size_t next = p + 1;
    if (next + 1 >= text.size()) continue;  // needs position p + 1 < L
    if (hasAt(text, next, "S "))
      text[next] = lower(text[next]);
    else
      text[next] = upper(text[next]);
  }
}

void firstJoiningWords(std::string& text) {
  for (std::string_view word : {std::string_view(" OF "), std::string_view(" OR "), std::string_view(" AND ")}) {
    // The first place where the word stands, in any letter case.
    size_t at = 0;
    while (at + word.size() <= text.size() && !hasAt(text, at, word)) ++at;
    if (at + word.size() > text.size()) continue;
    for (size_t i = 0; i < word.size(); ++i) text[at + i] = lower(word[i]);
  }
}

void scottishPrefixes(std::string& text, const CapitalizationRules& rules) {
  if (text.size() > 2 && rules.capitalizeAfterMc && hasAt(text, 0, "MC")) text[2] = upper(text[2]);
  if (text.size() > 3 && rules.capitalizeAfterMac && hasAt(text, 0, "MAC")) text[3] = upper(text[3]);
}

void leadingParticles(std::string& text) {
  if (text.size() <= 3) return;
  if (hasAt(text, 0, "DE ")) replaceAt(text, 0, "de ");
  if (hasAt(text, 0, "OF ")) replaceAt(text, 0, "of ");
  if (hasAt(text, 0, "OR ")) replaceAt(text, 0, "or ");
}

void referenceCapitalize(std::string& text, const CapitalizationRules& rules) {
  removeTrailingBlanks(text);
  casePass(text, rules.alwaysCapitalizeFirst);
  wholeNameExceptions(text);
  wordsAfterBlanks(text);
  lettersAfterPunctuation(text);
  lettersAfterApostrophes(text);
  firstJoiningWords(text);
  scottishPrefixes(text, rules);
  leadingParticles(text);
}


// ---- Generated texts ----
std::string generatedText(std::mt19937& random) {
  static const char* kPieces[] = {"a", "B", "x", " ", " ", "  ", ",", "(", ")", "?", "]", "[", ".", "\"", "-",
                                  "/", "'", "'s ", "'S", " of ", " OR ", " And ", "of ", "or ", "de ", "DE",
                                  "mc", "MAC", "iii", "usa", "iv", "smith", "O'NEIL", "\xE9", "\x80Z", "7", "!", "{"};
  std::string text;
  const size_t pieces = random() % 9;
  for (size_t k = 0; k < pieces; ++k) text += kPieces[random() % std::size(kPieces)];
  if (text.size() > 17) text.resize(17);
  return text;
}

TEST(CapitalizeReference, EveryTextIsRestyledAsTheStepsSay) {
  std::mt19937 random(2024);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = generatedText(random);
    for (int switches = 0; switches < 8; ++switches) {
      CapitalizationRules rules;
      rules.alwaysCapitalizeFirst = (switches & 1) != 0;
      rules.capitalizeAfterMc = (switches & 2) != 0;
      rules.capitalizeAfterMac = (switches & 4) != 0;
      std::string expected = text;
      referenceCapitalize(expected, rules);
      std::string actual = text;
      capitalizeName(actual, rules);
      ASSERT_EQ(actual, expected) << "text \"" << text << "\" switches " << switches;
      char buffer[17];
      text.copy(buffer, text.size());
      const size_t length = capitalizeName(buffer, text.size(), rules);
      ASSERT_EQ(std::string(buffer, length), expected) << "text \"" << text << "\" switches " << switches;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 20000 * 8);
}

}  // namespace
}  // namespace kinlex
