#include "run/text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinlex {
namespace {

TEST(TextListTest, KeepsEveryTextWithItsOwnBytesInOrder) {
  // Empty texts, texts with a NUL or a line end in them, and one of 255
  // bytes: each comes back as it went in.
  const std::vector<std::string> texts = {"Smith", "", std::string("a\0b", 3), "Tab\tName", "", std::string(255, '\xE9'),
                                          "z"};
  TextList list;
  EXPECT_TRUE(list.empty());
  list.reserve(texts.size(), 300);
  for (const std::string& text : texts) list.push_back(text);
  ASSERT_EQ(list.size(), texts.size());
  for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(list[k], texts[k]) << k;
  std::vector<std::string> walked;
  for (const std::string_view text : list) walked.emplace_back(text);
  EXPECT_EQ(walked, texts);
  EXPECT_TRUE(list == texts);
}

TEST(TextListTest, ComparesEqualOnlyToTheSameTextsInTheSameOrder) {
  const TextList list = {"Zorn", "Quill"};
  EXPECT_TRUE(list == (std::vector<std::string>{"Zorn", "Quill"}));
  EXPECT_FALSE(list == (std::vector<std::string>{"Quill", "Zorn"}));
  EXPECT_FALSE(list == (std::vector<std::string>{"ZornQuill", ""}));  // the same bytes, cut elsewhere
  EXPECT_FALSE(list == (std::vector<std::string>{"Zorn"}));
  TextList cleared = list;
  cleared.clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_TRUE(cleared == std::vector<std::string>{});
}

}  // namespace
}  // namespace kinlex
