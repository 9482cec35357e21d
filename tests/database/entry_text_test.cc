#include "database/entry_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/trim_right.h"

namespace kinlex {
namespace {

TEST(TrimmedEntryName, SameAsTheNameFieldWithTrailingBlanksCut) {
  // Raw 16-byte fields: only blanks at the end go; a zero byte, a tab or a
  // blank inside stays.
  const std::vector<std::string> fields = {
      std::string(16, ' '),
      "Smith           ",
      "Mc Donald       ",
      "ABCDEFGHIJKLMNOP",
      "ABCDEFGHIJKLMNO ",
      std::string("Nul\0            ", 16),
      std::string("Nul            \0", 16),
      "Tab\t            ",
      " Leading        ",
      "x               ",
  };
  for (const std::string& field : fields) {
    ASSERT_EQ(field.size(), 16u);
    NameEntry entry{};
    std::memcpy(entry.name, field.data(), 16);
    EXPECT_EQ(trimmedEntryName(entry), trimRight(entryName(entry))) << "[" << field << "]";
  }
}

}  // namespace
}  // namespace kinlex
