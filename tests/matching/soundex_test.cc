/*
 * Compares americanSoundex with known codes, one text at a time. A single test body serves several
 * tables: plain names, letter case and signs, and accented bytes.
 */
#include "matching/soundex.h"

#include <gtest/gtest.h>

#include <string>

namespace kinlex {
namespace {

struct Known {
  std::string text;
  std::string code;
};

class SoundexTest : public ::testing::TestWithParam<Known> {};

TEST_P(SoundexTest, GivesThePublishedCode) {
  EXPECT_EQ(americanSoundex(GetParam().text), GetParam().code) << GetParam().text;
}

// In Ashcraft the h does not part s and c, so their shared digit 2 counts once, and r 6 and f 1
// complete A261. In Tymczak the vowel does part equal digits: cz gives one 2 and k another, hence
// T522. Pfister loses its f, which has the same digit as P.
INSTANTIATE_TEST_SUITE_P(
    PublishedExamples, SoundexTest,
    ::testing::Values(Known{"Robert", "R163"}, Known{"Rupert", "R163"}, Known{"Rubin", "R150"},
                      Known{"Ashcraft", "A261"}, Known{"Ashcroft", "A261"}, Known{"Tymczak", "T522"},
                      Known{"Tomzak", "T522"}, Known{"Pfister", "P236"}, Known{"Jackson", "J250"},
                      Known{"Gutierrez", "G362"}, Known{"Campbell", "C514"}, Known{"Roses", "R220"},
                      Known{"Carwruth", "C630"}, Known{"Lee", "L000"}, Known{"Christopherson", "C623"},
                      Known{"Clausen", "C425"}, Known{"Klausen", "K425"}, Known{"Honeyman", "H555"},
                      Known{"Smith", "S530"}, Known{"Smythe", "S530"}, Known{"A", "A000"}));

// In Van Buren the blank is skipped and n 5, b 1, r 6 fill the three digits, so the last n is cut.
// Text without letters gives an empty code, not a zero-padded one like L000.
INSTANTIATE_TEST_SUITE_P(
    CaseAndSigns, SoundexTest,
    ::testing::Values(Known{"ROBERT", "R163"}, Known{"robert", "R163"}, Known{"Robert    ", "R163"},
                      // Apostrophes, blanks and hyphens are not letters.
                      Known{"O'Brien", "O165"}, Known{"Van Buren", "V516"}, Known{"Smith-Jones", "S532"},
                      Known{"", ""}, Known{"   ", ""}, Known{"1850", ""}, Known{"'-", ""}));

// Bytes of the PC character set: accented letters count as their base letters.
INSTANTIATE_TEST_SUITE_P(
    AccentedLetters, SoundexTest,
    ::testing::Values(Known{"M\x81ller", "M460"}, Known{"Muller", "M460"}, Known{"\x90mile", "E540"},
                      Known{"Fran\x87ois", "F652"}, Known{"Nu\xA4\x65z", "N520"}, Known{"Stra\xE1\x65", "S362"},
                      Known{"\x92gidius", "A232"}, Known{"\x99sterberg", "O236"}));

}  // namespace
}  // namespace kinlex
