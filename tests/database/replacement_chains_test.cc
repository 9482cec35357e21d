#include "database/replacement_chains.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kinlex {
namespace {

constexpr int32_t N = kNotReplaced;

struct ChainCase {
  const char* what;
  std::vector<int32_t> replacedBy;  // index 0..n
  std::vector<int32_t> ownNumber;
  std::vector<int32_t> expected;
};

class ResolveReplacementsTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ResolveReplacementsTest, GivesTheNumberAtTheEndOfEachChain) {
  const ChainCase& c = GetParam();
  std::vector<int32_t> numbers = c.ownNumber;
  resolveReplacementsInPlace(c.replacedBy, numbers);
  EXPECT_EQ(numbers, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ResolveReplacementsTest,
    ::testing::Values(
        ChainCase{"nothing replaced", {N, N, N, N}, {0, 2, 3, 4}, {0, 2, 3, 4}},
        ChainCase{"1 replaced by 3", {N, 3, N, N}, {0, 0, 3, 4}, {0, 4, 3, 4}},
        ChainCase{"1 deleted", {N, 0, N}, {0, 0, 2}, {0, 0, 2}},
        // 1 by 2, then 2 by 3: references to 1 follow to 3.
        ChainCase{"chain followed", {N, 2, 3, N}, {0, 0, 0, 7}, {0, 7, 7, 7}},
        // The order of the records does not matter: 3 by 1 first, then 2 by 3.
        ChainCase{"chain in reverse order", {N, N, 3, 1}, {0, 5, 0, 0}, {0, 5, 5, 5}},
        ChainCase{"chain ends in a deletion", {N, 2, 0, N}, {0, 0, 0, 4}, {0, 0, 0, 4}},
        ChainCase{"two-name cycle", {N, 2, 1, N}, {0, 0, 0, 3}, {0, 0, 0, 3}},
        ChainCase{"name replaced by itself", {N, 1, N}, {0, 2, 3}, {0, 0, 3}},
        ChainCase{"tail into a cycle", {N, 2, 3, 2, N}, {0, 0, 0, 0, 9}, {0, 0, 0, 0, 9}},
        ChainCase{"replacement beyond the table", {N, 9, N}, {0, 0, 3}, {0, 0, 3}},
        ChainCase{"long chain", {N, 2, 3, 4, 5, N}, {0, 0, 0, 0, 0, 6}, {0, 6, 6, 6, 6, 6}}),
    [](const ::testing::TestParamInfo<ChainCase>& test) {
      std::string name = test.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ResolveReplacements, LongChainResolvesEveryLink) {
  // 1 by 2, 2 by 3, ... n-1 by n: every name ends with n's number. Large
  // enough that a per-name walk of the whole chain would be felt.
  const int32_t n = 50000;
  std::vector<int32_t> replacedBy(n + 1, kNotReplaced);
  std::vector<int32_t> numbers(n + 1, 0);
  for (int32_t r = 1; r < n; ++r) replacedBy[r] = r + 1;
  numbers[n] = 42;
  resolveReplacementsInPlace(replacedBy, numbers);
  for (int32_t r = 1; r <= n; ++r) ASSERT_EQ(numbers[r], 42) << r;
  EXPECT_EQ(numbers[0], 0);
}

}  // namespace
}  // namespace kinlex
