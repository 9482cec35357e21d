/*
 * Checks addToElementField, which adds a list of 32-bit amounts to one field of consecutive array
 * elements. The tests fill a table through the fixture, call the function on handle_, and compare
 * either the use counts or a byte image of the table taken before and after. The image makes a
 * write outside the chosen field visible.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "store/array_field_add.h"
#include "support/table_fixture.h"

namespace kinlex {
namespace {

using testing::NameTableTest;

class FieldAddTest : public NameTableTest {
 protected:
  // The whole table (entries 0..5) as bytes, to see what else changed.
  std::vector<uint8_t> tableBytes() const {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i <= 5; ++i) {
      const NameEntry e = entry(i);
      // Copying the raw bytes brings in the names, the other fields and any padding, so a write
      // that strays within an element is seen too.
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      bytes.insert(bytes.end(), p, p + sizeof e);
    }
    return bytes;
  }
  std::vector<int32_t> useCounts() const {
    std::vector<int32_t> counts;
    for (int32_t i = 0; i <= 5; ++i) counts.push_back(entry(i).useCount);
    return counts;
  }
};

TEST_F(FieldAddTest, AddsEachAmountToItsElementsFieldOnly) {
  makeTable({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
  std::vector<uint8_t> expected = tableBytes();
  const std::vector<int32_t> amounts = {7, 0, -15, 1};
  // The amounts start at element 2: 20 + 7 = 27, 30 + 0 = 30, 40 - 15 = 25 and 50 + 1 = 51.
  ASSERT_EQ(addToElementField(handle_, offsetof(NameEntry, useCount), 2, amounts.data(), amounts.size()), 0);
  // Entries 2..5 had 20, 30, 40, 50 uses.
  EXPECT_EQ(useCounts(), (std::vector<int32_t>{0, 10, 27, 30, 25, 51}));
  // Apart from those fields every byte is as it was.
  for (int32_t i : {2, 4, 5}) {
    // The new value is read back from the table, which is sound because the counts were checked
    // just above. Patching it into the old image leaves any other changed byte as a difference.
    // Element 3 is left out because its amount was 0.
    const int32_t value = entry(i).useCount;
    std::memcpy(expected.data() + static_cast<size_t>(i) * sizeof(NameEntry) + offsetof(NameEntry, useCount), &value,
                sizeof value);
  }
  EXPECT_EQ(tableBytes(), expected);
}

TEST_F(FieldAddTest, RefusalsChangeNothing) {
  makeTable({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
  const std::vector<uint8_t> before = tableBytes();
  const std::vector<int32_t> amounts = {1, 1, 1};
  const std::vector<int32_t> trailingZeros = {1, 0, 0, 0, 0, 0};
  struct Case {
    const char* label;
    ArrayHandle handle;
    uint32_t offset;
    int32_t first;
    const std::vector<int32_t>* amounts;
    int16_t code;
  };
  // The field is 4 bytes wide, so from offset 49 it would run beyond the end of the element. Three
  // amounts from element 4 would reach element 6 in a table that ends at 5.
  const Case cases[] = {
      {"unknown handle", static_cast<ArrayHandle>(handle_ + 1), 16, 1, &amounts, kArrayBadHandle},
      {"field past the element", handle_, 49, 1, &amounts, kArrayBadHandle},
      {"negative first", handle_, 16, -1, &amounts, kArrayOutOfRange},
      {"last amount past the array", handle_, 16, 4, &amounts, kArrayOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(addToElementField(c.handle, c.offset, c.first, c.amounts->data(), c.amounts->size()), c.code);
    // All the cases share one table, so checking after each one ties a stray change to the case
    // that made it, including a partial update before the refusal.
    EXPECT_EQ(tableBytes(), before);
  }
  // Zero amounts past the end reach no element, so they are no fault.
  EXPECT_EQ(addToElementField(handle_, 16, 5, trailingZeros.data(), trailingZeros.size()), 0);
  // Only the leading 1 lands, on element 5: 50 + 1 = 51.
  EXPECT_EQ(entry(5).useCount, 51);
}

TEST_F(FieldAddTest, SumsWrapAsTwosComplement) {
  makeTable({{"a", 1}});
  NameEntry e = entry(1);
  e.useCount = 2147483647;
  storeElement(handle_, 1, &e);
  const int32_t amount = 2;
  ASSERT_EQ(addToElementField(handle_, offsetof(NameEntry, useCount), 1, &amount, 1), 0);
  // The sum 2147483649 does not fit, and taking off 2^32 = 4294967296 leaves -2147483647.
  EXPECT_EQ(entry(1).useCount, -2147483647);
}

}  // namespace
}  // namespace kinlex
