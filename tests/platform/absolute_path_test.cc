/*
 * Checks how host paths are made absolute against a working directory that the fixture sets for
 * each test. absoluteHostPath keeps a closing slash, absoluteHostDirectory drops it except for the
 * root, and both leave an empty path empty.
 */
#include "platform/absolute_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "support/temp_dir.h"

namespace kinlex {
namespace {

// Runs the test body inside a temporary working directory.
class AbsolutePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the chdir, as TearDown needs the old directory to go back to.
    ASSERT_NE(::getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  // The working directory belongs to the whole process, so later tests would inherit it. TearDown
  // also runs before dir_ is destroyed.
  void TearDown() override { ASSERT_EQ(::chdir(previous_), 0); }
  testing::TempDir dir_;
  char previous_[PATH_MAX] = {};
};

TEST_F(AbsolutePathTest, RelativePathsGetTheWorkingDirectoryInFront) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // Read back from the system, since getcwd resolves symbolic links and may differ from
  // dir_.path().
  const std::string here = cwd;
  const struct {
    std::string path;
    std::string absolute;
  } cases[] = {
      {"db", here + "/db"},
      {"db/", here + "/db/"},
      {"./db", here + "/db"},
      {"././a/b", here + "/a/b"},
      {".", here},
      {"/already/absolute", "/already/absolute"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(absoluteHostPath(c.path), c.absolute) << c.path;
}

TEST_F(AbsolutePathTest, DirectoriesLoseTheirClosingSlashButTheRootKeepsIt) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  const struct {
    std::string path;
    std::string absolute;
  } cases[] = {
      {"db/", here + "/db"},
      {"db", here + "/db"},
      {"./", here},
      {"/srv/trees/", "/srv/trees"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(absoluteHostDirectory(c.path), c.absolute) << c.path;
}

}  // namespace
}  // namespace kinlex
