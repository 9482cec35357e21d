/*
 * Checks that writing a database creates missing directories, leaves a directory alone when it
 * already holds one of the three files, and replaces files only when forced. The tests build a
 * small generated database in memory, pass it to writeDatabase with a path in a fresh temporary
 * directory, and compare the return value (0 or -1), the problem text and what is on disk.
 */
#include "dbtools/database_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/generated_database.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

DatabaseFiles smallDatabase() {
  GeneratorSettings s;
  s.nameCount = 20, s.individualCount = 10, s.marriageCount = 4;
  return generated(s);
}

TEST(WriteDatabase, CreatesAnAbsentDirectoryAndWritesTheThreeFiles) {
  TempDir dir;
  DatabaseFiles files = smallDatabase();
  std::string problem;
  ASSERT_EQ(writeDatabase(dir.file("new/deeper"), files, false, problem), 0) << problem;
  EXPECT_EQ(dir.read("new/deeper/NAME2.DAT"), asString(files.names));
  EXPECT_EQ(dir.read("new/deeper/INDIV2.DAT"), asString(files.individuals));
  EXPECT_EQ(dir.read("new/deeper/MARR2.DAT"), asString(files.marriages));
}

TEST(WriteDatabase, NeverWritesOverAnyFileOfAnExistingDatabase) {
  // One file is present in each round, so a check that looked for the name file alone would fail
  // in the later rounds.
  for (const char* present : {kNameFile, kIndividualFile, kMarriageFile}) {
    TempDir dir;
    dir.write(present, "family data");
    auto before = dir.snapshot();
    std::string problem;
    EXPECT_EQ(writeDatabase(dir.path(), smallDatabase(), false, problem), -1) << present;
    EXPECT_NE(problem.find(present), std::string::npos) << problem;
    EXPECT_EQ(dir.snapshot(), before) << "nothing may be written beside " << present;
  }
}

TEST(WriteDatabase, ForceReplacesTheFilesCompletely) {
  TempDir dir;
  dir.write(kNameFile, std::string(50000, 'x'));  // longer than the new file
  DatabaseFiles files = smallDatabase();
  std::string problem;
  ASSERT_EQ(writeDatabase(dir.path(), files, true, problem), 0) << problem;
  // The whole content is compared, so old bytes left behind the shorter new file would fail here.
  EXPECT_EQ(dir.read(kNameFile), asString(files.names));
}

TEST(WriteDatabase, ReportsWhatCannotBeWritten) {
  TempDir dir;
  dir.write("plain-file", "x");
  std::string problem;
  EXPECT_EQ(writeDatabase(dir.file("plain-file"), smallDatabase(), false, problem), -1);
  EXPECT_NE(problem.find("not a directory"), std::string::npos) << problem;

  // A directory in the place of a file cannot be replaced, not even by force.
  std::filesystem::create_directory(dir.file("db"));
  std::filesystem::create_directory(dir.file("db/INDIV2.DAT"));
  // Cleared so that text from the first call cannot satisfy the search below.
  problem.clear();
  EXPECT_EQ(writeDatabase(dir.file("db"), smallDatabase(), true, problem), -1);
  EXPECT_NE(problem.find("INDIV2.DAT"), std::string::npos) << problem;
}

}  // namespace
}  // namespace kinlex::dbtools
