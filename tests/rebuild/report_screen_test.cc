/*
 * Compares the whole output of wrapForScreen with expected text, so a blank left at a break fails
 * too.
 */
#include "rebuild/report_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/end_run.h"

namespace kinlex {
namespace {

TEST(WrapForScreenTest, LongLinesBreakAtTheirLastBlankWithinEightyColumns) {
  // At 52 characters, one path ends the message's first line at column 72 with "to"; a second
  // would pass 80.
  const std::string path = "/srv/family/" + std::string(30, 'p') + "\\MARR2.NEW";
  const std::string unbroken(90, 'x');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"short\n\nlines", "short\n\nlines"},
      {std::string(80, 'a'), std::string(80, 'a')},
      {"Could not rename " + path + " to " + path + ": Input/output error",
       "Could not rename " + path + " to\n" + path + ": Input/output error"},
      {unbroken, std::string(80, 'x') + "\n" + std::string(10, 'x')},
  };
  for (const auto& [text, wrapped] : cases) EXPECT_EQ(wrapForScreen(text), wrapped);
}

}  // namespace
}  // namespace kinlex
