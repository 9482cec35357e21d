#include "dbtools/name_tree.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kinlex::dbtools {
namespace {

TEST(NameKey, OrdersAsTheProgramsUpperCaseSort) {
  // Letter case is folded, the blank padding sorts a prefix first, the
  // apostrophe (39) precedes letters, and bytes above 127 come after Z.
  EXPECT_EQ(nameKey("Mc Donald"), nameKey("MC DONALD"));
  EXPECT_LT(nameKey("SMITH"), nameKey("SMITHSON"));
  EXPECT_LT(nameKey("Smith"), nameKey("smith-jones"));
  EXPECT_LT(nameKey("O'Brien"), nameKey("OBrien"));
  EXPECT_LT(nameKey("Zimmer"), nameKey("\x81ller"));
  EXPECT_LT(nameKey("Mcdonald"), nameKey("MCDONALDS"));
  EXPECT_EQ(nameKey("M\x81LLER")[1], 0x81);  // only a-z change case
}

struct Walk {
  const std::vector<uint16_t>& left;
  const std::vector<uint16_t>& right;
  std::vector<int32_t> order;
  int maxDepth = 0;
  void visit(uint16_t node, int depth) {
    if (node == 0) return;
    ASSERT_LE(depth, 64) << "links loop";
    maxDepth = std::max(maxDepth, depth);
    visit(left[node], depth + 1);
    order.push_back(node);
    visit(right[node], depth + 1);
  }
};

TEST(LinkBalancedTree, InOrderWalkGivesTheOrderForEverySizeAndRootPosition) {
  for (int size = 1; size <= 40; ++size) {
    for (int rootPosition = 0; rootPosition < size; ++rootPosition) {
      // Name numbers deliberately not in key order: number = position * 7 mod p + 1.
      std::vector<int32_t> ordered(static_cast<size_t>(size));
      for (int p = 0; p < size; ++p) ordered[static_cast<size_t>(p)] = (p * 7) % size + 1;
      if (size % 7 == 0) std::iota(ordered.begin(), ordered.end(), 1);
      std::vector<uint16_t> left(static_cast<size_t>(size) + 1, 0), right(static_cast<size_t>(size) + 1, 0);
      linkBalancedTree(ordered, static_cast<size_t>(rootPosition), left, right);
      Walk walk{left, right, {}};
      walk.visit(static_cast<uint16_t>(ordered[static_cast<size_t>(rootPosition)]), 1);
      ASSERT_EQ(walk.order, ordered) << "size " << size << " root at " << rootPosition;
      // Each side is balanced: depth at most one above the root plus log2 of the larger side.
      int larger = std::max(rootPosition, size - rootPosition - 1);
      int bound = 1;
      while ((1 << (bound - 1)) <= larger) ++bound;
      EXPECT_LE(walk.maxDepth, bound) << "size " << size << " root at " << rootPosition;
    }
  }
}

}  // namespace
}  // namespace kinlex::dbtools
