// Helpers for the array-store tests: a table of name entries whose
// oldNumber serves as a tag, so the order after an operation can be read off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/name_entry.h"
#include "store/virtual_array.h"
#include "support/name_table.h"

namespace kinlex::testing {

struct Named {
  std::string name;
  int32_t tag;
};

class NameTableTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllArrays(); }
  void TearDown() override { releaseAllArrays(); }

  // Entry 0 stays zero; entries 1..n hold the names with oldNumber = tag
  // and useCount = 10 * tag.
  ArrayHandle makeTable(const std::vector<Named>& names) {
    std::vector<TableEntry> entries;
    for (const Named& n : names) entries.push_back({n.name, n.tag * 10, n.tag});
    handle_ = buildNameTable(entries);
    return handle_;
  }

  NameEntry entry(int32_t index) const { return tableEntry(handle_, index); }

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
