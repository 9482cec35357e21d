/*
 * Checks the generated name texts: distinct and within limits at every count tried, varied in
 * spelling, and repeatable from the generator's state. Each test seeds its own Prng with a fixed
 * number, so a failure comes back on the next run. The helpers hasLower and hasUpper look at ASCII
 * letters only, so a byte above 127 counts as neither case.
 */
#include "dbtools/name_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kinlex::dbtools {
namespace {

bool hasLower(const std::string& t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}
bool hasUpper(const std::string& t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

TEST(MakeNameTexts, GivesDistinctUsableTextsUpToTheLargestNameFile) {
  for (int32_t count : {0, 1, 300, 65535}) {
    Prng rng(count);
    std::vector<std::string> texts = makeNameTexts(count, rng);
    ASSERT_EQ(static_cast<int32_t>(texts.size()), count);
    std::set<std::string> distinct(texts.begin(), texts.end());
    EXPECT_EQ(distinct.size(), texts.size());
    for (const std::string& text : texts) {
      ASSERT_FALSE(text.empty());
      ASSERT_LE(text.size(), 16u) << text;
      ASSERT_NE(text.back(), ' ') << text;
      ASSERT_EQ(text.find('\0'), std::string::npos);
      // Compared in upper case, so "Name" and "name" are ruled out as well as "NAME".
      ASSERT_NE(upperCased(text), "NAME");
    }
  }
}

TEST(MakeNameTexts, HoldsTheSpellingsACleanUpMeetsInRealFiles) {
  Prng rng(11);
  std::vector<std::string> texts = makeNameTexts(1000, rng);
  auto any = [&](auto predicate) { return std::any_of(texts.begin(), texts.end(), predicate); };
  EXPECT_TRUE(any([](const std::string& t) { return t.rfind("Mc", 0) == 0; }));
  EXPECT_TRUE(any([](const std::string& t) { return t.rfind("Mac", 0) == 0; }));
  EXPECT_TRUE(any([](const std::string& t) { return t.rfind("O'", 0) == 0; }));
  EXPECT_TRUE(any([](const std::string& t) { return t.find('-') != std::string::npos; }));
  EXPECT_TRUE(any([](const std::string& t) { return t.find("van ") != std::string::npos || t.find("de ") == 0; }));
  EXPECT_TRUE(any([](const std::string& t) { return t.find(" of ") != std::string::npos; }));
  EXPECT_TRUE(any([](const std::string& t) { return hasUpper(t) && !hasLower(t); }));
  EXPECT_TRUE(any([](const std::string& t) { return hasLower(t) && !hasUpper(t); }));
  // The bit is tested because char may be signed: a byte such as 0x81 is then negative, and a
  // comparison with 127 would miss it.
  EXPECT_TRUE(any([](const std::string& t) { return std::any_of(t.begin(), t.end(), [](char c) { return c & 0x80; }); }));
  // The same name in several letter cases: merge candidates for the user.
  std::map<std::string, int> spellings;
  for (const std::string& t : texts) ++spellings[upperCased(t)];
  // The texts are distinct, so a count of 3 means three spellings, such as SMITH, Smith and smith,
  // under one key.
  EXPECT_TRUE(std::any_of(spellings.begin(), spellings.end(), [](const auto& s) { return s.second >= 3; }));
}

TEST(MakeNameTexts, SameGeneratorStateSameTexts) {
  Prng a(5), b(5), c(6);
  std::vector<std::string> first = makeNameTexts(500, a);
  EXPECT_EQ(first, makeNameTexts(500, b));
  EXPECT_NE(first, makeNameTexts(500, c));
}

}  // namespace
}  // namespace kinlex::dbtools
