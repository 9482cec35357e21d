/*
 * Checks capitalizeName on a string against fixed pairs of text before and after. Each pair
 * carries its own switch settings, styled turns them into rules and restyles a copy, and a single
 * parameterized test compares the result. The pairs are grouped by the rule they mainly probe, and
 * many sit at the edge where a rule just applies or just fails to.
 */
#include "styling/capitalize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinlex {
namespace {

// The switches come last and default to off, so a pair names them only as far as needed: false,
// true after the texts turns on capitalizeAfterMc alone.
struct Case {
  std::string before;
  std::string after;
  bool first = false;  // alwaysCapitalizeFirst
  bool mc = false;     // capitalizeAfterMc
  bool mac = false;    // capitalizeAfterMac
};

std::string styled(const Case& c) {
  CapitalizationRules rules;
  rules.alwaysCapitalizeFirst = c.first;
  rules.capitalizeAfterMc = c.mc;
  rules.capitalizeAfterMac = c.mac;
  std::string text = c.before;
  capitalizeName(text, rules);
  return text;
}

class CapitalizeTest : public ::testing::TestWithParam<Case> {};

// The starting text is printed on failure, because the expected and actual results alone do not
// tell which pair failed.
TEST_P(CapitalizeTest, Restyles) { EXPECT_EQ(styled(GetParam()), GetParam().after) << GetParam().before; }

// Texts of one or two characters keep their case, so JR stays, with IV as the exception. III and
// USA are raised only as the whole name, hence John Iii. Without the first switch, the first
// letter stays as typed.
INSTANTIATE_TEST_SUITE_P(
    CaseAndTrailingBlanks, CapitalizeTest,
    ::testing::Values(Case{"SMITH ", "Smith"}, Case{"smith", "smith"}, Case{"smith", "Smith", true},
                      Case{"JR", "JR"}, Case{"a", "a", true}, Case{"iv", "IV"}, Case{"Iv", "IV"},
                      Case{"III", "III"}, Case{"iii", "III"}, Case{"USA", "USA"}, Case{"usa", "USA"},
                      Case{"JOHN III", "John Iii"}, Case{"   ", ""}, Case{"", ""}, Case{"", "", true, true, true},
                      Case{"SMITH   JONES  ", "Smith   Jones"},
                      // Bytes outside A-Z and a-z keep their value.
                      Case{"\x8EKERMAN", "\x8E" "kerman"}, Case{"\xE9MILE \xE9T\xC9", "\xE9mile \xE9t\xC9"}));

// Only the first " AND " becomes small. A leading "DE " is made small even with the first switch
// on, while DE alone lacks the blank and is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Words, CapitalizeTest,
    ::testing::Values(Case{"MARY ANN", "Mary Ann"}, Case{"JOHN OF GAUNT", "John of Gaunt"},
                      Case{"SMITH OR JONES", "Smith or Jones"}, Case{"VAN DER BERG", "Van Der Berg"},
                      Case{"SMITH AND JONES AND SON", "Smith and Jones And Son"},
                      // The word pass keeps every "of " after a blank small, not only the first.
                      Case{"ANN OF X OF Y", "Ann of X of Y"},
                      // "OR" at the very end is a word, not a joining word.
                      Case{"SMITH OR", "Smith Or"}, Case{"DE LA CRUZ", "de La Cruz"},
                      Case{"DE LA CRUZ", "de La Cruz", true}, Case{"OF COURSE", "of Course"},
                      Case{"or else", "or Else", true}, Case{"DE", "DE"}, Case{"DEX", "Dex", true}));

// The prefix matches in any case but is not itself raised, so mcdonald gives mcDonald. The letter
// after Mac rises whatever the word, as in MacK, and MAC has no fourth letter to raise.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, CapitalizeTest,
    ::testing::Values(Case{"MCDONALD", "Mcdonald"}, Case{"MCDONALD", "McDonald", false, true},
                      Case{"MACDONALD", "Macdonald"}, Case{"MACDONALD", "MacDonald", false, false, true},
                      Case{"MACK", "MacK", false, false, true}, Case{"MAC", "Mac", false, false, true},
                      Case{"MCX", "McX", false, true}, Case{"mcdonald", "mcDonald", false, true},
                      Case{"MACDONALD", "Macdonald", false, true}));

// A letter after an apostrophe stays small when it ends the text, so D'A gives D'a but D'AB gives
// D'Ab. An s followed by a blank is a possessive. In X'S'T the S is followed by an apostrophe and
// rises, while the final T does not.
INSTANTIATE_TEST_SUITE_P(
    Punctuation, CapitalizeTest,
    ::testing::Values(Case{"O'BRIEN", "O'Brien"}, Case{"JONES'S", "Jones's"}, Case{"SMITH'S SON", "Smith's Son"},
                      Case{"SMITH-JONES", "Smith-Jones"}, Case{"SMITH (JONES)", "Smith (Jones)"},
                      Case{"ST. JOHN", "St. John"}, Case{"A/B,C?D]E[F\"G", "A/B,C?D]E[F\"G"},
                      Case{"SMITH-", "Smith-"}, Case{"D'A", "D'a"}, Case{"D'AB", "D'Ab"},
                      Case{"X'S'T", "X'S't"}));

}  // namespace
}  // namespace kinlex
