/*
 * Checks two ways of counting edits between texts against each other: the function
 * boundedEditDistance and the prepared EditDistancePattern. Hand-counted pairs first pin the
 * function, then the pattern, in both argument orders and at small limits. The random test has no
 * counts of its own and takes the function's answer as the expected one, so its verdict is only as
 * good as the pairs that pin the function.
 */
#include "matching/edit_distance.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kinlex {
namespace {

struct Pair {
  std::string a;
  std::string b;
  // Swapped neighbours count as two edits, not one: "ab" to "ba" is 2.
  int distance;
};

class EditDistanceTest : public ::testing::TestWithParam<Pair> {};

TEST_P(EditDistanceTest, CountsTheFewestEdits) {
  const Pair& p = GetParam();
  // 16 lies above each distance in the table, so the exact count must come back.
  EXPECT_EQ(boundedEditDistance(p.a, p.b, 16), p.distance) << p.a << " / " << p.b;
  EXPECT_EQ(boundedEditDistance(p.b, p.a, 16), p.distance) << p.b << " / " << p.a;
}

TEST_P(EditDistanceTest, StopsAtTheLimit) {
  const Pair& p = GetParam();
  for (int limit = 0; limit <= 3; ++limit) {
    // Past the limit the answer is limit + 1, whatever the true distance: kitten / sitting (3)
    // gives 1, 2 and 3 at limits 0, 1 and 2, and its own 3 at limit 3.
    const int expected = p.distance <= limit ? p.distance : limit + 1;
    EXPECT_EQ(boundedEditDistance(p.a, p.b, limit), expected) << p.a << " / " << p.b << " limit " << limit;
  }
}

TEST_P(EditDistanceTest, APatternCountsAsTheTableDoes) {
  const Pair& p = GetParam();
  for (int limit = 0; limit <= 3; ++limit) {
    const int expected = p.distance <= limit ? p.distance : limit + 1;
    EXPECT_EQ(EditDistancePattern(p.a).boundedDistanceTo(p.b, limit), expected) << p.a << " / " << p.b;
    EXPECT_EQ(EditDistancePattern(p.b).boundedDistanceTo(p.a, limit), expected) << p.b << " / " << p.a;
  }
  EXPECT_EQ(EditDistancePattern(p.a).boundedDistanceTo(p.b, 16), p.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, EditDistanceTest,
    ::testing::Values(Pair{"", "", 0}, Pair{"edwards", "edwards", 0}, Pair{"edwards", "edwarrds", 1},
                      Pair{"kathryn", "cathryn", 1}, Pair{"smith", "smyth", 1}, Pair{"smith", "smit", 1},
                      Pair{"ab", "ba", 2}, Pair{"kitten", "sitting", 3}, Pair{"", "abc", 3},
                      Pair{"schmidt", "schmitt", 1}, Pair{"johnson", "jonsen", 2},
                      Pair{"flaw", "lawn", 2}, Pair{"abcdefgh", "abdcefgh", 2}, Pair{"a", "b", 1}));

// Texts of a few letters (so that many pairs are near), of every length up
// to past the 64 bytes a pattern holds as one column, with accented and
// other bytes of the upper half: the pattern agrees with the table at
// every limit.
TEST(EditDistancePatternAgainstTable, AgreesOnRandomTexts) {
  std::mt19937 rng(5);
  const std::string letters = "abcab\x81\x94\xE1 -";
  auto text = [&](size_t length) {
    std::string t;
    for (size_t k = 0; k < length; ++k) t.push_back(letters[rng() % letters.size()]);
    return t;
  };
  int near = 0;
  for (int round = 0; round < 20000; ++round) {
    // Every tenth round gives a 60 to 69 bytes, on both sides of 64; the others give it 0 to 17,
    // so empty texts occur too.
    const size_t length = round % 10 == 0 ? 60 + rng() % 10 : rng() % 18;
    const std::string a = text(length);
    std::string b = a;
    // Up to three random edits of a, or a text of its own.
    if (rng() % 4 == 0) {
      b = text(length + rng() % 3);
    } else {
      for (unsigned e = rng() % 4; e > 0; --e) {
        // Earlier erasures may have emptied b; position 0 avoids a remainder by zero and is still
        // valid for the insertion.
        const size_t at = b.empty() ? 0 : rng() % b.size();
        switch (rng() % 3) {
          case 0:
            if (!b.empty()) b[at] = letters[rng() % letters.size()];
            break;
          case 1:
            if (!b.empty()) b.erase(at, 1);
            break;
          default: b.insert(at, 1, letters[rng() % letters.size()]);
        }
      }
    }
    const EditDistancePattern pattern(a);
    for (int limit : {0, 1, 2, 3, 70}) {
      const int expected = boundedEditDistance(a, b, limit);
      ASSERT_EQ(pattern.boundedDistanceTo(b, limit), expected) << a << " / " << b << " limit " << limit;
      // Adds at most one per round, at limit 2 alone; a pair further apart gives 3 there and is
      // not counted.
      near += limit == 2 && expected <= 2;
    }
  }
  EXPECT_GT(near, 2000);
}

}  // namespace
}  // namespace kinlex
