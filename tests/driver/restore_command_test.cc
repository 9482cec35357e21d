// The restore commands as the command line runs them: what they print, where,
// the line they add to KINLEX.LOG, and the exit status.
#include "driver/restore_command.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <regex>
#include <string>

#include "dbtools/generator.h"
#include "platform/directory_lock.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "rebuild/run_log.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

// Output written to a temporary stream, read back.
struct Captured {
  // The stream belongs to this object alone and disappears when the destructor closes it, so a
  // Captured must not be copied.
  std::FILE* file = std::tmpfile();
  ~Captured() { std::fclose(file); }
  std::string text() const {
    // Reading starts at the beginning and runs to the end, so output written later is appended and
    // each call returns everything since the stream was made, earlier runs in the same test
    // included.
    std::rewind(file);
    std::string all;
    // The character is kept as an int so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
    return all;
  }
};

// Writes the three database files under the given extension. A failed ASSERT leaves only this
// helper, not the SetUp that called it.
void writeSoundSet(const TempDir& dir, uint64_t seed, const std::string& extension) {
  dbtools::GeneratorSettings settings;
  settings.nameCount = 12;
  settings.individualCount = 20;
  settings.marriageCount = 6;
  settings.seed = seed;
  dbtools::DatabaseFiles files;
  ASSERT_EQ(dbtools::generateDatabase(settings, files), 0);
  auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  dir.write("NAME2." + extension, text(files.names));
  dir.write("INDIV2." + extension, text(files.individuals));
  dir.write("MARR2." + extension, text(files.marriages));
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The files of a directory but the lock file, which the restore's lock
// makes, and but KINLEX.LOG too unless keepLog.
Files withoutLockFile(Files files, bool keepLog = true) {
  files.erase(std::remove_if(files.begin(), files.end(),
                             [keepLog](const auto& f) {
                               return f.first == kLockFile || (!keepLog && f.first == kRunLogFile);
                             }),
              files.end());
  return files;
}

class RestoreCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  Captured out, err;

  void SetUp() override {
    // The two sets have different seeds so that a .DAT file brought back from .OLD can be told
    // from one left alone. No .ORG set is made, which is what the refusal test relies on.
    writeSoundSet(dir, 1, "DAT");
    writeSoundSet(dir, 2, "OLD");
  }
  // Runs the command on the test's directory and returns its exit status. Without a file system of
  // its own a test gets the plain host one; a test that injects faults passes its wrapper.
  int run(RestoreKind kind, FileSystem* fs = nullptr) {
    return runRestoreCommand(kind, dir.path(), fs ? *fs : *host, out.file, err.file);
  }
  // The last line of KINLEX.LOG, its time stamp checked for its form only.
  std::string lastLogLine() const {
    std::string log = dir.read(kRunLogFile);
    EXPECT_FALSE(log.empty());
    // With the final newline gone, the search finds the newline before the last line. If the log
    // holds one line only, the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // taken.
    log.pop_back();
    const std::string line = log.substr(log.find_last_of('\n') + 1);
    // A stamp such as "2026-01-02 03:04:05" has 19 characters; the blank after it is at index 19,
    // so the message starts at 20.
    const std::string stamp = line.substr(0, 19);
    EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"))) << line;
    return line.substr(20);
  }
};

TEST_F(RestoreCommandTest, DoneIsPrintedOnStandardOutputLoggedAndExitsZero) {
  // Read before the run, because the restore puts this file in place as NAME2.DAT.
  const std::string oldNames = dir.read("NAME2.OLD");
  EXPECT_EQ(run(RestoreKind::PreviousSet), kExitFinished);
  EXPECT_EQ(dir.read("NAME2.DAT"), oldNames);
  EXPECT_NE(out.text().find("The .OLD set is back in place"), std::string::npos) << out.text();
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(lastLogLine(), "KINLEX restore of the .OLD set in " + dir.path() + ": done");
}

TEST_F(RestoreCommandTest, ARefusalIsPrintedOnStandardErrorLoggedAndExitsThree) {
  EXPECT_EQ(run(RestoreKind::OriginalSet), kExitRefused);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err.text(),
            "kinlex: The originals' set is not whole: NAME2.ORG, INDIV2.ORG, MARR2.ORG missing.\n"
            "Nothing has been changed.\n");
  EXPECT_EQ(lastLogLine(), "KINLEX restore of the originals (.ORG set) in " + dir.path() +
                               ": refused: The originals' set is not whole: NAME2.ORG, INDIV2.ORG, MARR2.ORG missing.");
}

TEST_F(RestoreCommandTest, AFailureIsPrintedLoggedAndExitsTwo) {
  FaultyFileSystem fs(*host);
  // The first rename of MARR2.OLD fails with EACCES, whose system text is the "Permission denied"
  // looked for below.
  fs.addFault({"rename", "MARR2.OLD", 1, EACCES});
  const auto before = dir.snapshot();
  EXPECT_EQ(run(RestoreKind::PreviousSet, &fs), kExitStopped);
  EXPECT_NE(err.text().find("Permission denied"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("The files are as they were before."), std::string::npos) << err.text();
  const std::string line = lastLogLine();
  EXPECT_NE(line.find(": failed: Could not rename"), std::string::npos) << line;
  // The failed run still leaves a lock file and a log line. Neither was there when the first
  // snapshot was taken, so both are left out before comparing.
  EXPECT_EQ(withoutLockFile(dir.snapshot(), false), before);
}

TEST_F(RestoreCommandTest, ALogThatCannotBeWrittenIsToldAndTheRestoreStands) {
  FaultyFileSystem fs(*host);
  fs.addFault({"append", kRunLogFile, 1, ENOSPC});
  const std::string oldNames = dir.read("NAME2.OLD");
  // The failed log line does not change the exit status: the files are already restored, and the
  // trouble is only told on standard error.
  EXPECT_EQ(run(RestoreKind::PreviousSet, &fs), kExitFinished);
  EXPECT_EQ(dir.read("NAME2.DAT"), oldNames);
  EXPECT_NE(err.text().find("the line for KINLEX.LOG was not added"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("No space left on device"), std::string::npos) << err.text();
}

TEST_F(RestoreCommandTest, ADirectoryAnotherRunHoldsIsRefusedWithNothingWritten) {
  DirectoryLock otherRun;
  // The lock is held by this very process, which is why the refusal below has to name the process
  // number that getpid gives here.
  ASSERT_EQ(otherRun.acquire(*host, dir.path() + "/"), LockOutcome::Acquired);
  const auto before = dir.snapshot();
  for (RestoreKind kind : {RestoreKind::PreviousSet, RestoreKind::OriginalSet}) {
    EXPECT_EQ(run(kind), kExitRefused);
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(err.text().find("is in use by another run of KINLEX (process " + std::to_string(::getpid()) + ")"),
              std::string::npos)
        << err.text();
    EXPECT_NE(err.text().find("Nothing has been changed."), std::string::npos) << err.text();
    // The snapshot was taken after the lock was acquired, so the lock file is in both and needs no
    // filtering. The comparison also shows that a refused run adds no log line to a directory
    // another run holds.
    EXPECT_EQ(dir.snapshot(), before);
  }
  // Once that run has ended, the restore goes ahead.
  otherRun.release();
  const std::string oldNames = dir.read("NAME2.OLD");
  EXPECT_EQ(run(RestoreKind::PreviousSet), kExitFinished);
  EXPECT_EQ(dir.read("NAME2.DAT"), oldNames);
}

TEST_F(RestoreCommandTest, ALockThatCannotBeTakenStopsWithNothingChanged) {
  // Fails each step of taking the lock in turn. Every turn has a new FaultyFileSystem, so its
  // fault counts from the first call again.
  for (const char* operation : {"open", "lock", "write"}) {
    SCOPED_TRACE(operation);
    FaultyFileSystem fs(*host);
    fs.addFault({operation, kLockFile, 1, EIO});
    // Only the lock file is left out, as a failed attempt may leave one behind. KINLEX.LOG stays
    // in the comparison, so a log line written without the lock would fail the test.
    const auto before = withoutLockFile(dir.snapshot());
    EXPECT_EQ(run(RestoreKind::PreviousSet, &fs), kExitStopped);
    EXPECT_NE(err.text().find("cannot be locked for the restore of the .OLD set"), std::string::npos) << err.text();
    EXPECT_EQ(withoutLockFile(dir.snapshot()), before);
  }
}

TEST_F(RestoreCommandTest, ADirectoryThatIsNotThereIsABadCommandLine) {
  // Called directly because run() can only pass the directory that exists.
  EXPECT_EQ(runRestoreCommand(RestoreKind::PreviousSet, dir.path() + "/absent", *host, out.file, err.file),
            kExitCouldNotStart);
  EXPECT_EQ(err.text(), "kinlex: " + dir.path() + "/absent is not a directory.\n");
  EXPECT_FALSE(dir.exists(kRunLogFile));
}

}  // namespace
}  // namespace kinlex
