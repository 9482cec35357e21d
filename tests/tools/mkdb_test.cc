// The kinlex-mkdb command as colleagues' terminal tests and benchmarks call it.
#include <gtest/gtest.h>

#include "command_line.h"
#include "support/temp_dir.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

// A skip in SetUp keeps the test body from running, so the tests of this fixture need no check of
// their own that the command was built.
class MkdbCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!toolBuilt("kinlex-mkdb")) GTEST_SKIP() << "kinlex-mkdb is not built in " << KINLEX_BINARY_DIR;
  }
};

// Directories a and b get the same sizes and seed, so a stays as the reference when b is altered.
TEST_F(MkdbCommand, WritesTheSameBytesForTheSameArgumentsAndNeverOverwrites) {
  TempDir dir;
  const std::string sizes = " --names 80 --individuals 30 --marriages 9 --seed 5";
  ASSERT_EQ(runTool("kinlex-mkdb", quoted(dir.file("a")) + sizes), 0);
  ASSERT_EQ(runTool("kinlex-mkdb", quoted(dir.file("b")) + sizes), 0);
  for (const char* file : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"})
    EXPECT_EQ(dir.read(std::string("a/") + file), dir.read(std::string("b/") + file)) << file;

  // The marker text would be lost if the refused run wrote anything. Comparing the whole snapshot
  // also covers the other two files.
  dir.write("b/INDIV2.DAT", "precious");
  auto before = dir.snapshot();
  EXPECT_EQ(runTool("kinlex-mkdb", quoted(dir.file("b")) + " --seed 6"), 1);
  EXPECT_EQ(dir.snapshot(), before);

  // The first arguments are used again, not seed 6, so the forced run must bring back exactly the
  // bytes still in a.
  EXPECT_EQ(runTool("kinlex-mkdb", quoted(dir.file("b")) + sizes + " --force"), 0);
  EXPECT_EQ(dir.read("b/INDIV2.DAT"), dir.read("a/INDIV2.DAT"));
}

TEST_F(MkdbCommand, WrongCommandLinesExitWithTwoAndWriteNothing) {
  TempDir dir;
  // The cases are no arguments at all, a count of 0, a count of 65536, an option without its value
  // and an unknown option.
  for (const std::string& arguments :
       {std::string(""), quoted(dir.file("x")) + " --names 0", quoted(dir.file("x")) + " --names 65536",
        quoted(dir.file("x")) + " --names", quoted(dir.file("x")) + " --bogus 1"})
    EXPECT_EQ(runTool("kinlex-mkdb", arguments), 2) << arguments;
  // Four of the cases name x, so its absence shows that they were refused before anything was
  // created.
  EXPECT_FALSE(dir.exists("x"));
}

}  // namespace
}  // namespace kinlex::dbtools
