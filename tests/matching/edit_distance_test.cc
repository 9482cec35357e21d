#include "matching/edit_distance.h"

#include <gtest/gtest.h>

#include <string>

namespace kinlex {
namespace {

struct Pair {
  std::string a;
  std::string b;
  int distance;
};

class EditDistanceTest : public ::testing::TestWithParam<Pair> {};

TEST_P(EditDistanceTest, CountsTheFewestEdits) {
  const Pair& p = GetParam();
  EXPECT_EQ(boundedEditDistance(p.a, p.b, 16), p.distance) << p.a << " / " << p.b;
  EXPECT_EQ(boundedEditDistance(p.b, p.a, 16), p.distance) << p.b << " / " << p.a;
}

TEST_P(EditDistanceTest, StopsAtTheLimit) {
  const Pair& p = GetParam();
  for (int limit = 0; limit <= 3; ++limit) {
    const int expected = p.distance <= limit ? p.distance : limit + 1;
    EXPECT_EQ(boundedEditDistance(p.a, p.b, limit), expected) << p.a << " / " << p.b << " limit " << limit;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, EditDistanceTest,
    ::testing::Values(Pair{"", "", 0}, Pair{"edwards", "edwards", 0}, Pair{"edwards", "edwarrds", 1},
                      Pair{"kathryn", "cathryn", 1}, Pair{"smith", "smyth", 1}, Pair{"smith", "smit", 1},
                      Pair{"ab", "ba", 2}, Pair{"kitten", "sitting", 3}, Pair{"", "abc", 3},
                      Pair{"schmidt", "schmitt", 1}, Pair{"johnson", "jonsen", 2},
                      Pair{"flaw", "lawn", 2}, Pair{"abcdefgh", "abdcefgh", 2}, Pair{"a", "b", 1}));

}  // namespace
}  // namespace kinlex
