#include <gtest/gtest.h>

#include <vector>

#include "store/array_remove.h"
#include "support/table_fixture.h"

namespace kinlex {
namespace {

using testing::NameTableTest;

class RemoveTest : public NameTableTest {};

TEST_F(RemoveTest, MovesTheRestOfTheRangeDown) {
  makeTable({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}});
  ArrayRequest r = byName(5);
  r.first = 3;
  r.removeCount = 1;
  ASSERT_EQ(removeElements(r), 0);
  // 4 and 5 moved to 3 and 4, 5 keeps its copy; 6 is outside the range.
  EXPECT_EQ(tags(1, 6), (std::vector<int32_t>{1, 2, 4, 5, 5, 6}));
  EXPECT_EQ(entryName(entry(4)), entryName(entry(5)));
  EXPECT_EQ(entry(3).useCount, 40);
}

TEST_F(RemoveTest, Counts) {
  struct Case {
    int32_t first, last;
    uint16_t count;
    int16_t code;
    std::vector<int32_t> after;
  };
  const std::vector<Case> cases = {
      {3, 3, 1, -4, {1, 2, 3, 4, 5}},  // the last element of its range: nothing moves
      {2, 4, 0, 0, {1, 2, 3, 4, 5}},
      {1, 4, 2, 0, {3, 4, 3, 4, 5}},
      {2, 4, 9, 0, {1, 4, 3, 4, 5}},  // too many: reduced to last - first
      {4, 3, 1, -4, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first * 100 + c.count);
    makeTable({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
    ArrayRequest r = byName(c.last);
    r.first = c.first;
    r.removeCount = c.count;
    EXPECT_EQ(removeElements(r), c.code);
    EXPECT_EQ(tags(1, 5), c.after);
    releaseAllArrays();
  }
}

}  // namespace
}  // namespace kinlex
