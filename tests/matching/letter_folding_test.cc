/*
 * Pins two foldings of the same text, each row of one table feeding both tests. baseLetters must
 * give bare capitals, while caseFolded must lower the case and leave accents and inner signs in
 * place.
 */
#include "matching/letter_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace kinlex {
namespace {

struct Folding {
  std::string text;
  // May be longer than the text, since one byte can stand for two letters: \x92 gives AE and \xE1
  // gives SS.
  std::string base;
  // Blanks at the end go, but those inside stay, as in "van buren-lee".
  std::string folded;
};

class LetterFoldingTest : public ::testing::TestWithParam<Folding> {};

TEST_P(LetterFoldingTest, BaseLetters) { EXPECT_EQ(baseLetters(GetParam().text), GetParam().base); }
TEST_P(LetterFoldingTest, CaseFolded) { EXPECT_EQ(caseFolded(GetParam().text), GetParam().folded); }

// A hex escape takes in every hex digit after it, so the e after \xE1 is written \x65 and "1850"
// is a literal of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, LetterFoldingTest,
    ::testing::Values(Folding{"Smith", "SMITH", "smith"}, Folding{"O'Brien  ", "OBRIEN", "o'brien"},
                      Folding{"van Buren-Lee", "VANBURENLEE", "van buren-lee"}, Folding{"", "", ""},
                      Folding{"\x80\x87", "CC", "\x87\x87"},          // C cedilla, both cases
                      Folding{"\x90\x82", "EE", "\x82\x82"},          // E acute
                      Folding{"\x8E\x84\x99\x94\x9A\x81", "AAOOUU", "\x84\x84\x94\x94\x81\x81"},
                      Folding{"\x8F\x86\xA5\xA4", "AANN", "\x86\x86\xA4\xA4"},
                      Folding{"\x92\x91", "AEAE", "\x91\x91"},          // AE and ae: two letters
                      Folding{"Stra\xE1\x65", "STRASSE", "stra\xE1\x65"},  // sharp s
                      Folding{"\x83\x85\xA0\x88\x89\x8A\x8B\x8C\x8D\xA1\x93\x95\xA2\x96\x97\xA3\x98",
                              "AAAEEEIIIIOOOUUUY",
                              "\x83\x85\xA0\x88\x89\x8A\x8B\x8C\x8D\xA1\x93\x95\xA2\x96\x97\xA3\x98"},
                      // Signs of the character set are no letters.
                      Folding{"\x9B\x9C\x9D\x9E\x9F" "1850", "", "\x9B\x9C\x9D\x9E\x9F" "1850"}));

}  // namespace
}  // namespace kinlex
