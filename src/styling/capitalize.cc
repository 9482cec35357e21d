// The steps run in a fixed order and each later one may undo an earlier
// one's choice for a letter (a word after a blank is upper-cased, then a
// joining " AND " is lowered again), so the order is part of the rules.
// Positions in the comments count from 1; the code indexes from 0.
#include "styling/capitalize.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kinlex {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The text being restyled: its characters in place, no copy made. Every
// step keeps its length but the first, which cuts trailing blanks.
struct Text {
  char* c;
  size_t size;

  size_t find(char ch, size_t from) const {
    for (size_t i = from; i < size; ++i)
      if (c[i] == ch) return i;
    return std::string_view::npos;
  }
  // Whether the characters from index `at` are, ignoring case, exactly
  // `word` (all of it must fit in the text).
  bool hasAt(size_t at, std::string_view word) const {
    if (at + word.size() > size) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (upper(c[at + i]) != word[i]) return false;
    return true;
  }
  void replaceAt(size_t at, std::string_view with) {
    for (size_t i = 0; i < with.size(); ++i) c[at + i] = with[i];
  }
};

constexpr size_t npos = std::string_view::npos;

void removeTrailingBlanks(Text& text) {
  while (text.size > 0 && text.c[text.size - 1] == ' ') --text.size;
}

void casePass(Text& text, bool capitalizeFirst) {
  if (text.size <= 2) return;
  if (capitalizeFirst) text.c[0] = upper(text.c[0]);
  for (size_t i = 1; i < text.size; ++i) text.c[i] = lower(text.c[i]);
}

void wholeNameExceptions(Text& text) {
  const bool exception = text.size == 3 ? text.hasAt(0, "III") || text.hasAt(0, "USA")
                                        : text.size == 2 && text.hasAt(0, "IV");
  if (!exception) return;
  for (size_t i = 0; i < text.size; ++i) text.c[i] = upper(text.c[i]);
}

void wordsAfterBlanks(Text& text) {
  for (size_t b = text.find(' ', 0); b != npos; b = text.find(' ', b + 1)) {
    const size_t next = b + 1;
    if (next >= text.size) break;
    if (text.hasAt(next, "OR "))
      text.replaceAt(next, "or");
    else if (text.hasAt(next, "OF "))
      text.replaceAt(next, "of");
    else
      text.c[next] = upper(text.c[next]);
  }
}

// Upper-casing a letter never makes or removes a mark, so one pass that
// upper-cases the character after every mark gives what one pass per mark
// gives.
constexpr bool isPunctuationMark(char c) {
  switch (c) {
    case ',': case '(': case ')': case '?': case ']': case '[': case '.': case '"': case '-': case '/': return true;
    default: return false;
  }
}

// The characters the steps after the case pass look for: a blank, an
// apostrophe or a punctuation mark.
constexpr std::array<bool, 256> kLookedFor = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = c == ' ' || c == '\'' || isPunctuationMark(static_cast<char>(c));
  return table;
}();

bool hasBlankOrMark(const Text& text) {
  bool found = false;
  for (size_t i = 0; i < text.size; ++i) found |= kLookedFor[static_cast<uint8_t>(text.c[i])];
  return found;
}

void lettersAfterPunctuation(Text& text) {
  for (size_t p = 0; p + 1 < text.size; ++p)
    if (isPunctuationMark(text.c[p])) text.c[p + 1] = upper(text.c[p + 1]);
}

// A letter after an apostrophe that is the last character is left alone; a
// possessive "'s " keeps its s small.
void lettersAfterApostrophes(Text& text) {
  for (size_t p = text.find('\'', 0); p != npos; p = text.find('\'', p + 1)) {
    const size_t next = p + 1;
    if (next + 1 >= text.size) continue;  // needs position p + 1 < L
    if (text.hasAt(next, "S "))
      text.c[next] = lower(text.c[next]);
    else
      text.c[next] = upper(text.c[next]);
  }
}

void firstJoiningWords(Text& text) {
  for (std::string_view word : {std::string_view(" OF "), std::string_view(" OR "), std::string_view(" AND ")}) {
    // The first place where the word stands, in any letter case; each word
    // begins with a blank, which letter case never changes.
    size_t at = text.find(' ', 0);
    while (at != npos && at + word.size() <= text.size && !text.hasAt(at, word)) at = text.find(' ', at + 1);
    if (at == npos || at + word.size() > text.size) continue;
    for (size_t i = 0; i < word.size(); ++i) text.c[at + i] = lower(word[i]);
  }
}

void scottishPrefixes(Text& text, const CapitalizationRules& rules) {
  if (text.size > 2 && rules.capitalizeAfterMc && text.hasAt(0, "MC")) text.c[2] = upper(text.c[2]);
  if (text.size > 3 && rules.capitalizeAfterMac && text.hasAt(0, "MAC")) text.c[3] = upper(text.c[3]);
}

void leadingParticles(Text& text) {
  if (text.size <= 3) return;
  if (text.hasAt(0, "DE ")) text.replaceAt(0, "de ");
  if (text.hasAt(0, "OF ")) text.replaceAt(0, "of ");
  if (text.hasAt(0, "OR ")) text.replaceAt(0, "or ");
}

}  // namespace

size_t capitalizeName(char* text, size_t length, const CapitalizationRules& rules) {
  Text t{text, length};
  removeTrailingBlanks(t);
  // The steps that look for a blank, a mark or an apostrophe change nothing
  // in a text without one (most names are one word), and no step makes or
  // removes one.
  const bool lookFurther = hasBlankOrMark(t);
  casePass(t, rules.alwaysCapitalizeFirst);
  wholeNameExceptions(t);
  if (lookFurther) {
    wordsAfterBlanks(t);
    lettersAfterPunctuation(t);
    lettersAfterApostrophes(t);
    firstJoiningWords(t);
  }
  scottishPrefixes(t, rules);
  if (lookFurther) leadingParticles(t);
  return t.size;
}

void capitalizeName(std::string& text, const CapitalizationRules& rules) {
  text.resize(capitalizeName(text.data(), text.size(), rules));
}

}  // namespace kinlex
