// The kinlex-check command's exit status as colleagues' terminal tests read it.
#include <gtest/gtest.h>

#include "command_line.h"
#include "database_bytes.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

TEST(CheckCommand, ExitStatusTellsSoundDamagedAndUnreadable) {
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir;
  GeneratorSettings s;
  s.nameCount = 50, s.individualCount = 20, s.marriageCount = 5;
  DatabaseFiles files = generated(s);
  writeFiles(dir, files);
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 0);

  setText(files, 1, "Smith");
  writeFiles(dir, files);
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 1);

  std::filesystem::remove(dir.file(kIndividualFile));
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 2);
  EXPECT_EQ(runTool("kinlex-check", ""), 2);
}

}  // namespace
}  // namespace kinlex::dbtools
