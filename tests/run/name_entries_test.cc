/*
 * Builds small arrays in the array store and asks for views of them as name entries, once for
 * reading and once for writing. Both calls must agree on which handles and indices they accept,
 * while the store's change count tells them apart. The store outlives a single test, so the
 * fixture empties it before and after each one.
 */
#include "run/name_entries.h"

#include <gtest/gtest.h>

#include <vector>

#include "run/name_entry.h"

namespace kinlex {
namespace {

class NameEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllArrays(); }
  void TearDown() override { releaseAllArrays(); }

  static ArrayHandle create(uint16_t elementSize, int32_t count) {
    ArrayRequest request;
    request.elementSize = elementSize;
    request.elementCount = count;
    // Zero bytes for a single element, however many elements are requested.
    const std::vector<uint8_t> initial(elementSize, 0);
    return createArray(request, initial.data());
  }
};

// Which arrays and last indices the view is given for, both ways.
TEST_F(NameEntriesTest, ShownOnlyForNameEntriesThatHoldTheLastIndex) {
  const ArrayHandle names = create(sizeof(NameEntry), 6);  // entries 0..5
  // One byte too large per element: index 1 lies well within its six elements, so a refusal can
  // come only from the size.
  const ArrayHandle other = create(sizeof(NameEntry) + 1, 6);
  ASSERT_GT(names, 0);
  ASSERT_GT(other, 0);
  struct Case {
    const char* what;
    ArrayHandle handle;
    int64_t last;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"the first entry", names, 0, true},
      {"the last entry there is", names, 5, true},
      {"one past the end", names, 6, false},
      {"far past the end", names, 70000, false},
      {"a negative index", names, -1, false},
      {"elements of another size", other, 1, false},
      {"a handle of no array", 0, 0, false},
      {"a free slot", static_cast<ArrayHandle>(names + 2 * 255), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArrayReadView read;
    EXPECT_EQ(readNameEntries(c.handle, c.last, &read), c.shown);
    ArrayView write;
    EXPECT_EQ(lookupNameEntries(c.handle, c.last, &write), c.shown);
    if (c.shown) {
      // Views are compared just for accepted cases. The count is that of the whole array, 6 even
      // when the last index asked for is 0.
      EXPECT_EQ(read.base, write.base);
      EXPECT_EQ(read.elementCount, 6u);
    }
  }
}

// A view for writing counts as a change of the store, one for reading does
// not: results kept while the count stays rely on it.
TEST_F(NameEntriesTest, OnlyTheViewForWritingCountsAsAChange) {
  const ArrayHandle names = create(sizeof(NameEntry), 3);
  ASSERT_GT(names, 0);
  const uint64_t before = arrayStoreChanges();
  ArrayReadView read;
  ASSERT_TRUE(readNameEntries(names, 2, &read));
  EXPECT_EQ(arrayStoreChanges(), before);
  ArrayView write;
  ASSERT_TRUE(lookupNameEntries(names, 2, &write));
  EXPECT_GT(arrayStoreChanges(), before);
}

}  // namespace
}  // namespace kinlex
