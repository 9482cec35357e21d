/*
 * Exercises the array store through its public calls: arrays are created, their elements written
 * and read back, and the return codes and bytes compared. The store is shared by the whole process
 * and has ten slots, so the fixture empties it around each test and exact handle values can be
 * expected. A successful fetch or store gives 0, a bad handle -1 and a bad index -2, while a
 * refused creation gives a negative code of its own. Entries filled from a seed make misplaced or
 * missing copies visible.
 */
#include "store/virtual_array.h"
#include "store/array_field_add.h"
#include "store/array_remove.h"
#include "store/array_search.h"
#include "store/array_slots.h"
#include "store/array_sort.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "run/name_entry.h"

namespace kinlex {
namespace {

// Slots outlive a test, so both ends of it release them. Without the release in SetUp, an array
// left by earlier code would hold slot 1 and the first handle would not be 511.
class VirtualArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllArrays(); }
  void TearDown() override { releaseAllArrays(); }

  // Sets only the size and count, leaving the other request fields at their defaults. The initial
  // pointer must reach at least size bytes, as one element is read from it.
  static int16_t create(uint16_t size, int32_t count, const void* initial) {
    ArrayRequest request;
    request.elementSize = size;
    request.elementCount = count;
    return createArray(request, initial);
  }
};

// Byte i is seed + 7 * i modulo 256. Two different seeds therefore give entries that differ in
// every byte, so even a partly copied element is noticed.
NameEntry patterned(uint8_t seed) {
  NameEntry e;
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  for (size_t i = 0; i < sizeof e; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return e;
}

// Compares the raw bytes, any padding included, because the store is expected to carry elements as
// plain bytes.
bool sameBytes(const NameEntry& a, const NameEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The high byte of a handle is the slot and the low byte is 256 minus the slot. Slot 1 gives 256 +
// 255 = 511 and slot 2 gives 512 + 254 = 766.
TEST_F(VirtualArrayTest, HandsOutSlotsInOrderWithComplementedLowByte) {
  const NameEntry zero{};
  EXPECT_EQ(create(52, 5, &zero), 511);
  EXPECT_EQ(create(52, 5, &zero), 766);
  EXPECT_EQ(create(52, 5, &zero), 3 * 256 + 253);
}

// With all ten slots taken, even an array of one byte is refused, with -4.
TEST_F(VirtualArrayTest, EleventhArrayFindsNoSlot) {
  const uint8_t initial = 0;
  for (int slot = 1; slot <= 10; ++slot) ASSERT_GT(create(1, 1, &initial), 0) << slot;
  EXPECT_EQ(create(1, 1, &initial), -4);
}

// Looks at both ends and at 1259 and 1260, where 1260 * 52 = 65,520 bytes is the last whole
// element's start below 65,536. The buffer is cleared before each fetch, so a fetch that wrote
// nothing would fail.
TEST_F(VirtualArrayTest, EveryElementStartsAsTheInitialElement) {
  const NameEntry initial = patterned(3);
  const int16_t handle = create(52, 2600, &initial);
  ASSERT_GT(handle, 0);
  for (int32_t i : {0, 1, 1259, 1260, 2599}) {
    NameEntry got{};
    ASSERT_EQ(fetchElement(handle, i, &got), 0);
    EXPECT_TRUE(sameBytes(got, initial)) << i;
  }
}

// Different entries on each side of the boundary show an overlap or a shift in either direction.
// Element 1261 is never stored to, so it must still be zero after its neighbour is written.
TEST_F(VirtualArrayTest, ElementsAroundTheOldBlockBoundaryRoundTrip) {
  const NameEntry zero{};
  const int16_t handle = create(52, 2600, &zero);
  ASSERT_GT(handle, 0);
  const NameEntry last = patterned(11), first = patterned(99), before = patterned(50);
  ASSERT_EQ(storeElement(handle, 1258, &before), 0);
  ASSERT_EQ(storeElement(handle, 1259, &last), 0);
  ASSERT_EQ(storeElement(handle, 1260, &first), 0);
  NameEntry got{};
  ASSERT_EQ(fetchElement(handle, 1258, &got), 0);
  EXPECT_TRUE(sameBytes(got, before));
  ASSERT_EQ(fetchElement(handle, 1259, &got), 0);
  EXPECT_TRUE(sameBytes(got, last));
  ASSERT_EQ(fetchElement(handle, 1260, &got), 0);
  EXPECT_TRUE(sameBytes(got, first));
  ASSERT_EQ(fetchElement(handle, 1261, &got), 0);
  EXPECT_TRUE(sameBytes(got, zero));
}

// 32,768 bytes is the largest element accepted and one byte more gives -2. Reading element 2 of 3
// also checks that offsets above 65,535 are reached, since it starts at byte 65,536.
TEST_F(VirtualArrayTest, ElementSizeLimit) {
  std::vector<uint8_t> initial(32769, 0x5A);
  EXPECT_EQ(create(32769, 1, initial.data()), -2);
  const int16_t handle = create(32768, 3, initial.data());
  ASSERT_EQ(handle, 511);  // the refused request left slot 1 free
  std::vector<uint8_t> got(32768, 0);
  ASSERT_EQ(fetchElement(handle, 2, got.data()), 0);
  EXPECT_EQ(got, std::vector<uint8_t>(32768, 0x5A));
}

// The product is 4,294,967,300, which would wrap to 4 in 32 bits. Unless the size is checked
// before it wraps, a tiny block would pass for a huge array.
TEST_F(VirtualArrayTest, ProductBeyond32BitsIsRefusedAndLeavesTheSlotFree) {
  const std::vector<uint8_t> initial(52, 0);
  EXPECT_EQ(create(52, 82595525, initial.data()), -1);  // 52 x 82,595,525 > 2^32 - 1
  EXPECT_EQ(create(52, 10, initial.data()), 511);
}

TEST_F(VirtualArrayTest, LargeNameTablesAreNotRefused) {
  // More names than 65,535 units of 16 bytes could hold, and the largest
  // table, whose memory is mapped on its own: zero-filled, or filled with
  // an initial element that is not zero, every element there to the last.
  const NameEntry zero{};
  const NameEntry initial = patterned(11);
  for (const int32_t count : {20161, 65536}) {
    for (const NameEntry* first : {&zero, &initial}) {
      SCOPED_TRACE(std::to_string(count) + (first == &zero ? " zero" : " patterned"));
      // Each of the four combinations starts with an empty store, so the large tables are not held
      // at the same time.
      releaseAllArrays();
      const int16_t handle = create(52, count, first);
      ASSERT_GT(handle, 0);
      EXPECT_EQ(arrayElementCount(handle), count);
      int32_t unlike = 0;
      for (int32_t i = 0; i < count; ++i) {
        // Refilled for every element with a pattern unlike both initial elements, so bytes left
        // from the previous fetch cannot count as a match.
        NameEntry got = patterned(1);
        ASSERT_EQ(fetchElement(handle, i, &got), 0);
        // Differences are counted instead of asserted one by one, so a badly filled table gives
        // one failure and not thousands.
        if (!sameBytes(got, *first)) ++unlike;
      }
      EXPECT_EQ(unlike, 0);
      const NameEntry value = patterned(7);
      ASSERT_EQ(storeElement(handle, count - 1, &value), 0);
      NameEntry got{};
      ASSERT_EQ(fetchElement(handle, count - 1, &got), 0);
      EXPECT_TRUE(sameBytes(got, value));
      EXPECT_EQ(storeElement(handle, count, &value), -2);
    }
  }
}

// 512 and 510 have a low byte that does not belong to their high byte. 11 * 256 + 245 follows the
// rule but names a slot past the tenth.
TEST_F(VirtualArrayTest, MalformedHandlesAreRefusedByEveryOperation) {
  const NameEntry zero{};
  ASSERT_EQ(create(52, 5, &zero), 511);
  for (ArrayHandle bad : {ArrayHandle(0), ArrayHandle(512), ArrayHandle(510), ArrayHandle(11 * 256 + 245),
                          ArrayHandle(766) /* well formed, but slot 2 holds no array */}) {
    SCOPED_TRACE(bad);
    NameEntry record = patterned(1);
    const NameEntry before = record;
    EXPECT_EQ(fetchElement(bad, 1, &record), -1);
    EXPECT_TRUE(sameBytes(record, before));
    EXPECT_EQ(storeElement(bad, 1, &record), -1);
    EXPECT_LT(arrayElementCount(bad), 0);
    ArrayRequest request;
    request.handle = bad;
    // The range 0 to 4 lies within the live array of five elements, so a refusal cannot be blamed
    // on it.
    request.first = 0;
    request.last = 4;
    request.keyType = kKeyText;
    request.keyLength = 16;
    request.removeCount = 1;
    EXPECT_EQ(sortRange(request), -1);
    EXPECT_EQ(searchRange(request, &record), -1);
    EXPECT_EQ(searchSortedRange(request, &record), -1);
    EXPECT_EQ(removeElements(request), -1);
  }
  // Nothing reached the live array in slot 1.
  NameEntry got = patterned(1);
  ASSERT_EQ(fetchElement(511, 1, &got), 0);
  EXPECT_TRUE(sameBytes(got, zero));
}

TEST_F(VirtualArrayTest, IndexesOutsideTheCountChangeNothing) {
  const NameEntry zero{};
  const int16_t handle = create(52, 5, &zero);
  const NameEntry marker = patterned(42);
  ASSERT_EQ(storeElement(handle, 4, &marker), 0);
  NameEntry got{};
  ASSERT_EQ(fetchElement(handle, 4, &got), 0);
  EXPECT_TRUE(sameBytes(got, marker));

  // INT32_MIN times 52 is a multiple of 2^32, so an unchecked 32-bit offset would wrap to 0 and
  // hit element 0, which the loop below would show.
  for (int32_t index : {5, -1, INT32_MIN}) {
    SCOPED_TRACE(index);
    NameEntry record = patterned(9);
    const NameEntry before = record;
    EXPECT_EQ(fetchElement(handle, index, &record), -2);
    EXPECT_TRUE(sameBytes(record, before));
    EXPECT_EQ(storeElement(handle, index, &record), -2);
  }
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_EQ(fetchElement(handle, i, &got), 0);
    EXPECT_TRUE(sameBytes(got, zero)) << i;
  }
}

// The same number is given out again after a release. A handle kept across releaseAllArrays is
// refused at first, but reaches the new array once its slot is filled.
TEST_F(VirtualArrayTest, ReleaseFreesEverySlot) {
  const uint8_t initial = 1;
  for (int slot = 1; slot <= 10; ++slot) ASSERT_GT(create(1, 4, &initial), 0);
  releaseAllArrays();
  uint8_t got = 0;
  EXPECT_EQ(fetchElement(511, 0, &got), -1);
  EXPECT_EQ(create(1, 4, &initial), 511);
}

// The count of changes moves with everything that may write an element and
// with nothing that only reads: a result worked out from the store is
// trusted while the count stays.
TEST_F(VirtualArrayTest, EveryChangeCountsAndNoReadDoes) {
  const NameEntry zero{};
  const int16_t handle = create(52, 40, &zero);
  const int16_t other = create(4, 10, &zero);
  ASSERT_GT(handle, 0);
  ASSERT_GT(other, 0);
  for (int32_t i = 0; i < 40; ++i) {
    // 97 is odd, so the 40 seeds are all different and do not ascend, which leaves the sort below
    // something to move.
    NameEntry e = patterned(static_cast<uint8_t>(97 * i));
    ASSERT_EQ(storeElement(handle, i, &e), 0);
  }
  auto rangeRequest = [handle](int32_t first, int32_t last) {
    ArrayRequest request;
    request.handle = handle;
    request.first = first;
    request.last = last;
    request.keyOffset = offsetof(NameEntry, oldNumber);
    request.keyLength = 4;
    request.keyType = kKeyInteger;
    return request;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // Filled by the fetch case, handed to the search, then written back by the store of the same
  // bytes, so the cases must keep their order.
  NameEntry held{};
  const Case cases[] = {
      {"fetch", [&] { EXPECT_EQ(fetchElement(handle, 3, &held), 0); }, false},
      {"fetch out of range", [&] { EXPECT_NE(fetchElement(handle, 40, &held), 0); }, false},
      {"element count", [&] { EXPECT_EQ(arrayElementCount(handle), 40); }, false},
      {"lookup for reading",
       [&] {
         ArrayReadView view;
         EXPECT_TRUE(readArray(handle, &view));
       },
       false},
      {"search",
       [&] {
         const ArrayRequest request = rangeRequest(1, 39);
         (void)searchRange(request, &held);
       },
       true},
      {"store of the same bytes", [&] { EXPECT_EQ(storeElement(handle, 3, &held), 0); }, true},
      {"store into another array",
       [&] {
         // The count belongs to the whole store, so a write to one array also moves it for readers
         // of another.
         const int32_t v = 7;
         EXPECT_EQ(storeElement(other, 2, &v), 0);
       },
       true},
      {"lookup that may write",
       [&] {
         // The lookup alone must move the count, though nothing is written through the view here.
         ArrayView view;
         EXPECT_TRUE(lookupArray(handle, &view));
       },
       true},
      {"sort", [&] { EXPECT_EQ(sortRange(rangeRequest(1, 39)), 0); }, true},
      {"field added to",
       [&] {
         const int32_t amounts[] = {0, 1};
         EXPECT_EQ(addToElementField(handle, offsetof(NameEntry, useCount), 1, amounts, 2), 0);
       },
       true},
      {"removal",
       [&] {
         ArrayRequest request = rangeRequest(5, 10);
         request.removeCount = 1;
         EXPECT_EQ(removeElements(request), 0);
       },
       true},
      {"create", [&] { EXPECT_GT(create(8, 3, &zero), 0); }, true},
      {"release", [&] { releaseAllArrays(); }, true},
  };
  for (const Case& c : cases) {
    // Read just before each act, so that a case answers only for its own effect. A change may
    // raise the count by more than one, hence the comparison with greater.
    const uint64_t before = arrayStoreChanges();
    c.act();
    if (c.changes) {
      EXPECT_GT(arrayStoreChanges(), before) << c.what;
    } else {
      EXPECT_EQ(arrayStoreChanges(), before) << c.what;
    }
  }
}

}  // namespace
}  // namespace kinlex
