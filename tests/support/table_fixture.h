// Helpers for the array-store tests: a table of name entries whose
// oldNumber serves as a tag, so the order after an operation can be read off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/name_entry.h"
#include "store/virtual_array.h"

namespace kinlex::testing {

struct Named {
  std::string name;
  int32_t tag;
};

class NameTableTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllArrays(); }
  void TearDown() override { releaseAllArrays(); }

  // Entry 0 stays zero; entries 1..n hold the names with oldNumber = tag.
  ArrayHandle makeTable(const std::vector<Named>& names) {
    ArrayRequest create;
    create.elementSize = sizeof(NameEntry);
    create.elementCount = static_cast<int32_t>(names.size() + 1);
    const NameEntry zero{};
    handle_ = createArray(create, &zero);
    EXPECT_GT(handle_, 0);
    for (size_t i = 0; i < names.size(); ++i) {
      NameEntry e{};
      setEntryName(e, names[i].name);
      e.oldNumber = names[i].tag;
      e.useCount = names[i].tag * 10;
      EXPECT_EQ(storeElement(handle_, static_cast<int32_t>(i + 1), &e), 0);
    }
    return handle_;
  }

  NameEntry entry(int32_t index) const {
    NameEntry e{};
    EXPECT_EQ(fetchElement(handle_, index, &e), 0);
    return e;
  }

  // Tags of entries from..to.
  std::vector<int32_t> tags(int32_t from, int32_t to) const {
    std::vector<int32_t> result;
    for (int32_t i = from; i <= to; ++i) result.push_back(entry(i).oldNumber);
    return result;
  }

  // A request on the table's names: range 1..last, text key, folded case.
  ArrayRequest byName(int32_t last) const {
    ArrayRequest r;
    r.handle = handle_;
    r.first = 1;
    r.last = last;
    r.keyOffset = 0;
    r.keyLength = kNameLength;
    r.keyType = kKeyText;
    return r;
  }

  ArrayHandle handle_ = 0;
};

}  // namespace kinlex::testing
