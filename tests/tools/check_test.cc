// The kinlex-check command's exit status as colleagues' terminal tests read it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "command_line.h"
#include "platform/directory_lock.h"
#include "platform/host_file_system.h"
#include "rebuild/file_plan.h"
#include "rebuild/restore.h"
#include "support/generated_database.h"

namespace kinlex::dbtools {
namespace {

using namespace testing;
using kinlex::testing::TempDir;

// One directory is carried through the runs, so each status depends on what the steps before left
// there. A command that crashes cannot pass for any of these results, because runTool returns -1
// when it did not exit normally.
TEST(CheckCommand, ExitStatusTellsSoundDamagedAndUnreadable) {
  // GTEST_SKIP returns from the test body. Without it a command that was not built would make the
  // shell exit with 127, and each comparison below would fail.
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir;
  GeneratorSettings s;
  s.nameCount = 50, s.individualCount = 20, s.marriageCount = 5;
  DatabaseFiles files = generated(s);
  writeFiles(dir, files);
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 0);

  // This changes only the copy in memory; the directory stays sound until writeFiles puts the
  // changed set over the first one.
  setText(files, 1, "Smith");
  writeFiles(dir, files);
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 1);

  // The names on disk are still the damaged ones, so 2 here also shows that a file that cannot be
  // read outranks the errors that alone gave 1.
  std::filesystem::remove(dir.file(kIndividualFile));
  EXPECT_EQ(runTool("kinlex-check", quoted(dir.path())), 2);
  // With no argument main sees argc 1 and returns 2 with its usage text, before it looks for any
  // directory.
  EXPECT_EQ(runTool("kinlex-check", ""), 2);
}

// The directory is found as the program finds it: the upper-cased path its
// closing screen shows names it; of two that differ only in letter case the
// one spelled exactly is taken, and a third spelling of both is refused
// (status 2) rather than guessed.
TEST(CheckCommand, FindsTheDirectoryAsTheProgramDoes) {
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir;
  GeneratorSettings s;
  s.nameCount = 30, s.individualCount = 10, s.marriageCount = 3;
  DatabaseFiles sound = generated(s);
  // Two sets with different results let the exit status tell which directory was opened: 0 means
  // the sound set was read, 1 the damaged one.
  DatabaseFiles damaged = sound;
  setText(damaged, 1, "Smith");
  auto writeInto = [&](const std::string& sub, const DatabaseFiles& files) {
    dir.write(sub + "/" + kNameFile, asString(files.names));
    dir.write(sub + "/" + kIndividualFile, asString(files.individuals));
    dir.write(sub + "/" + kMarriageFile, asString(files.marriages));
  };
  // The two spellings must be separate directories, so the test needs a file system that tells
  // letter case apart. On one that does not, the second call would write over the first set.
  writeInto("Trees/data", sound);
  writeInto("Trees/DATA", damaged);
  writeInto("Trees/Only", sound);
  // The whole path is raised, the temporary directory's own part included, so the search has to
  // match case at every level. Only a to z change: "/tmp/ab1" becomes "/TMP/AB1".
  std::string upper = dir.path();
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  struct Case {
    std::string path;
    int status;
  };
  // "TREES/DATA" differs from the disk in its first part yet must give 1, the damaged set, since
  // DATA is matched exactly there. "Trees/Data" matches neither data nor DATA exactly, so it must
  // end with 2 and not with either set's status.
  const Case cases[] = {
      {dir.file("Trees/data"), 0},
      {dir.file("Trees/DATA"), 1},
      {upper + "/TREES/ONLY", 0},  // as the closing screen shows it
      {upper + "/TREES/DATA", 1},  // exact in its last part
      {dir.file("Trees/Data"), 2},  // both differ from it only in case
      {dir.file("Trees/none"), 2},  // missing files
  };
  for (const Case& c : cases) EXPECT_EQ(runTool("kinlex-check", quoted(c.path)), c.status) << c.path;
}

// The check's output and exit status.
std::pair<std::string, int> checkOutput(const TempDir& dir, const TempDir& scratch) {
  // The output goes to a second directory because a file created in the checked one would alter
  // what is being checked and spoil the snapshot comparison in the restore test. Each call
  // truncates the file, so one scratch directory serves several calls.
  const std::string out = scratch.file("out");
  // runTool appends its own redirection to /dev/null. The trailing # turns that into a shell
  // comment, so standard output reaches the file; standard error is not captured and goes where
  // the test's own does.
  const int status = runTool("kinlex-check", quoted(dir.path()) + " >" + quoted(out) + " #");
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return {text.str(), status};
}

// The same directory is checked before, during and after a lock held by this test, so the note
// must follow the lock's state and not merely the presence of the database.
TEST(CheckCommand, SaysWhenARunHoldsTheDirectoryAndTakesNoLock) {
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir, scratch;
  GeneratorSettings s;
  s.nameCount = 30, s.individualCount = 10, s.marriageCount = 3;
  writeFiles(dir, generated(s));
  // The lock is taken in this process further down, so the note has to name the test's own process
  // id, not that of the check started through the shell.
  const std::string held = "A run of KINLEX (process " + std::to_string(::getpid()) + ") holds this directory";

  auto [free, freeStatus] = checkOutput(dir, scratch);
  EXPECT_EQ(freeStatus, 0);
  EXPECT_EQ(free.find("holds this directory"), std::string::npos) << free;
  EXPECT_FALSE(dir.exists(kLockFile));

  auto fs = makeHostFileSystem("/");
  DirectoryLock run;
  // An assertion that ends the test, since the checks after it mean nothing unless the lock is
  // really held.
  ASSERT_EQ(run.acquire(*fs, kinlex::testing::dosDirectory(dir.path())), LockOutcome::Acquired);
  auto [busy, busyStatus] = checkOutput(dir, scratch);
  // The note about a running KINLEX is information only and leaves the status of a sound database
  // at 0.
  EXPECT_EQ(busyStatus, 0);
  EXPECT_NE(busy.find(held), std::string::npos) << busy;
  // The check held nothing: the run's lock is still the only one.
  DirectoryLock another;
  EXPECT_EQ(another.acquire(*fs, kinlex::testing::dosDirectory(dir.path())), LockOutcome::Held);

  // Released by hand, because the last check must run while the object still exists but no longer
  // holds the directory.
  run.release();
  auto [after, afterStatus] = checkOutput(dir, scratch);
  EXPECT_EQ(after.find("holds this directory"), std::string::npos) << after;
}

TEST(CheckCommand, SaysThatAnInterruptedReplacementIsFinishedByStartingKinlex) {
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir, scratch;
  GeneratorSettings s;
  s.nameCount = 30, s.individualCount = 10, s.marriageCount = 3;
  writeFiles(dir, generated(s));
  // Moving the name file away imitates a replacement stopped halfway. The missing NAME2.DAT gives
  // status 2, and the journal beside it brings the explanation.
  std::filesystem::rename(dir.file(kNameFile), dir.file("NAME2.OLD"));
  dir.write("KINLEX.JNL", "journal");
  auto [text, status] = checkOutput(dir, scratch);
  EXPECT_EQ(status, 2);
  EXPECT_NE(text.find("A replacement of the database files was interrupted (KINLEX.JNL is there); starting "
                      "KINLEX on this directory finishes or undoes it."),
            std::string::npos)
      << text;
  // main prints the directory notes before the report, so the reader meets the cause before the
  // complaint about the missing file. A note that was absent would fail here too, as npos is
  // larger than any position.
  EXPECT_LT(text.find("interrupted"), text.find("NAME2.DAT"));
}

TEST(CheckCommand, SaysThatAnInterruptedRestoreIsFinishedByStartingKinlex) {
  if (!toolBuilt("kinlex-check")) GTEST_SKIP() << "kinlex-check is not built in " << KINLEX_BINARY_DIR;
  TempDir dir, scratch;
  GeneratorSettings s;
  s.nameCount = 30, s.individualCount = 10, s.marriageCount = 3;
  writeFiles(dir, generated(s));
  const std::string journal = encodeFilePlan(swapPlan());
  // Three journals: a whole plan, the same one cut to its first half (101 bytes would leave 50),
  // and one encoded in full with a restore's purpose but a lone step deleting NAME2.ORG. The last
  // two must get the same wording, so being decodable is not enough.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {journal, "A restore of the .OLD set was interrupted (KINLEX.JNL is there); starting KINLEX on this "
                "directory finishes it."},
      {journal.substr(0, journal.size() / 2),
       "A restore was interrupted and its journal KINLEX.JNL is damaged or holds a plan that no restore makes; "
       "starting KINLEX on this directory tells what is to be done."},
      {encodeFilePlan({restorePurpose(RestoreKind::PreviousSet), {{PlanStep::Kind::Delete, "NAME2.ORG", ""}}}),
       "A restore was interrupted and its journal KINLEX.JNL is damaged or holds a plan that no restore makes; "
       "starting KINLEX on this directory tells what is to be done."},
  };
  for (const auto& [text, told] : cases) {
    dir.write("KINLEX.JNL", text);
    // Taken after the journal is written, so any difference found later can only come from the
    // check itself.
    const auto before = dir.snapshot();
    auto [output, status] = checkOutput(dir, scratch);
    EXPECT_NE(output.find(told), std::string::npos) << output;
    EXPECT_EQ(output.find("A replacement of the database files"), std::string::npos) << output;
    EXPECT_EQ(dir.snapshot(), before);  // the check changes nothing
  }
}

}  // namespace
}  // namespace kinlex::dbtools
