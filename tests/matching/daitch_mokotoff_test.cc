#include "matching/daitch_mokotoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinlex {
namespace {

struct Known {
  std::string text;
  std::vector<std::string> codes;  // in the order the alternatives are taken
};

class DaitchMokotoffTest : public ::testing::TestWithParam<Known> {};

TEST_P(DaitchMokotoffTest, GivesThePublishedCodes) {
  EXPECT_EQ(daitchMokotoffCodes(GetParam().text), GetParam().codes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    PublishedExamples, DaitchMokotoffTest,
    ::testing::Values(Known{"Moskowitz", {"645740"}}, Known{"Moskovitz", {"645740"}},
                      Known{"Peters", {"739400", "734000"}}, Known{"Peterson", {"739460", "734600"}},
                      Known{"Auerbach", {"097500", "097400"}}, Known{"Ohrbach", {"097500", "097400"}},
                      Known{"Lipshitz", {"874400"}}, Known{"Lippszyc", {"874500", "874400"}},
                      Known{"Lewinsky", {"876450"}}, Known{"Levinsky", {"876450"}},
                      Known{"Szlachter", {"485390", "484390"}}, Known{"Schwarz", {"479400", "474000"}},
                      Known{"Anja", {"060000", "064000"}}, Known{"Schtolteheim", {"283560"}},
                      Known{"Jackson", {"154600", "145460", "454600", "445460"}},
                      Known{"Tymczak", {"364500"}}, Known{"Kleinman", {"586660"}}));

// The column chosen by the place of a group, and the groups coded once.
INSTANTIATE_TEST_SUITE_P(
    Columns, DaitchMokotoffTest,
    ::testing::Values(Known{"Aida", {"030000"}},       // AI at the start: 0; D before a vowel: 3
                      Known{"Mayer", {"619000"}},      // AY before a vowel: 1
                      Known{"Haim", {"560000"}},       // AI elsewhere: not coded
                      Known{"Bahe", {"750000"}},       // H before a vowel: 5
                      Known{"Bahr", {"790000"}},       // H elsewhere: not coded
                      Known{"Stein", {"260000"}},      // ST at the start: 2
                      Known{"Kostal", {"543800"}},     // ST elsewhere: 43
                      Known{"Ttoo", {"300000"}},       // T next to T: coded once
                      Known{"Tata", {"330000"}},       // a vowel between them: twice
                      Known{"Tschaikowsky", {"457450"}}));  // the longest group: TSCH

INSTANTIATE_TEST_SUITE_P(
    CaseSignsAndAccents, DaitchMokotoffTest,
    ::testing::Values(Known{"MOSKOWITZ", {"645740"}}, Known{"moskowitz", {"645740"}},
                      Known{"Mos-kowitz ", {"645740"}}, Known{"M\x81ller", {"689000"}},
                      Known{"", {}}, Known{" '-", {}}));

TEST(DaitchMokotoffCodes, AreSixDigitsForAnyText) {
  for (std::string text : {"A", "Schwarzenberger-Rosenthal", "CCCCCCCCCCCCCCCC", "JJJJRZRZCHCH"}) {
    const std::vector<std::string> codes = daitchMokotoffCodes(text);
    ASSERT_FALSE(codes.empty()) << text;
    for (const std::string& code : codes) {
      EXPECT_EQ(code.size(), 6u) << text;
      EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace kinlex
