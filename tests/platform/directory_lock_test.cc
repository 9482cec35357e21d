/*
 * Exercises the lock that keeps two runs out of one database directory, against real temporary
 * directories. A run acquires the lock through a file system object and leaves its process number
 * in the lock file, from which a refused run or a query learns the holder. The tests cover a
 * holder in this process and one in a forked child, then odd files in the lock file's place. Last,
 * a faulty file system wrapped round the real one fails or cuts short the calls of acquire and of
 * the query, to show that no failure leaves the directory locked or reported free by mistake.
 */
#include "platform/directory_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

class DirectoryLockTest : public ::testing::Test {
 protected:
  DirectoryLockTest() : fs_(makeHostFileSystem("/")), path_(testing::dosDirectory(dir_.path())) {
    dir_.write("NAME2.DAT", "names");
  }

  // dir_ must stay ahead of path_: members are built in the order declared, and path_ is made from
  // dir_'s path.
  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
  std::string path_;
};

TEST_F(DirectoryLockTest, ASecondRunIsToldWhoHoldsTheDirectoryAndChangesNothing) {
  DirectoryLock first;
  ASSERT_EQ(first.acquire(*fs_, path_), LockOutcome::Acquired);
  EXPECT_TRUE(first.held());
  EXPECT_NE(dir_.read(kLockFile).find("process " + std::to_string(::getpid())), std::string::npos);
  // Taken after the first lock has written its text, so that any difference later comes from the
  // refused attempt alone.
  const auto before = dir_.snapshot();

  // Both locks live in one process, so the refusal has to work between two lock objects and not
  // just between processes; the holder reported is this process itself.
  DirectoryLock second;
  EXPECT_EQ(second.acquire(*fs_, path_), LockOutcome::Held);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.holderProcess(), static_cast<long>(::getpid()));
  EXPECT_EQ(dir_.snapshot(), before);
  EXPECT_EQ(heldDirectoryMessage(path_, second.holderProcess()),
            "The directory " + path_ + " is in use by another run of KINLEX (process " +
                std::to_string(::getpid()) + ").");

  // The object refused before is used again here: a Held outcome does not spoil it for a later
  // try.
  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_EQ(second.acquire(*fs_, path_), LockOutcome::Acquired);
}

TEST_F(DirectoryLockTest, TakingAnotherDirectoryLetsTheFirstGo) {
  TempDir other;
  DirectoryLock lock;
  ASSERT_EQ(lock.acquire(*fs_, path_), LockOutcome::Acquired);
  ASSERT_EQ(lock.acquire(*fs_, testing::dosDirectory(other.path())), LockOutcome::Acquired);
  EXPECT_EQ(lock.directory(), testing::dosDirectory(other.path()));
  // The first lock object is still alive and holding the other directory, so only its second
  // acquire can have freed this one.
  DirectoryLock again;
  EXPECT_EQ(again.acquire(*fs_, path_), LockOutcome::Acquired);
}

// The lock file of a run that died names it still, but nothing holds it.
TEST_F(DirectoryLockTest, ALockFileLeftByADeadRunIsTakenOver) {
  // The old text is longer than the new one, so writing over its start alone would leave a tail
  // behind.
  dir_.write(kLockFile, "KINLEX run, process 99999999 and a long tail of text behind it\n");
  DirectoryLock lock;
  ASSERT_EQ(lock.acquire(*fs_, path_), LockOutcome::Acquired);
  const std::string text = dir_.read(kLockFile);
  // The blank after the number shows that it ends there: with process 123, a leftover digit giving
  // 1234 would not match.
  EXPECT_NE(text.find("process " + std::to_string(::getpid()) + " "), std::string::npos) << text;
  EXPECT_EQ(text.find("99999999"), std::string::npos) << text;
}

// A run killed while it holds the directory never leaves it locked.
TEST_F(DirectoryLockTest, AKilledHolderLeavesTheDirectoryFree) {
  // The pipe makes the parent wait until the child has tried for the lock; without it the query
  // below could run first and find the directory free.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DirectoryLock lock;
    const char answer = lock.acquire(*fs_, path_) == LockOutcome::Acquired ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    // The child never leaves this loop by itself, so no destructor releases the lock and the kill
    // alone ends it.
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(answer, 'y');

  DirectoryLock lock;
  long holder = 0;
  EXPECT_EQ(queryDirectoryLock(*fs_, path_, &holder), LockState::Held);
  EXPECT_EQ(holder, static_cast<long>(child));
  EXPECT_EQ(lock.acquire(*fs_, path_), LockOutcome::Held);
  EXPECT_EQ(lock.holderProcess(), static_cast<long>(child));

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  // Waiting for the child makes sure that it is gone, and its open files closed, before the lock
  // is asked for again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(queryDirectoryLock(*fs_, path_, &holder), LockState::Free);
  EXPECT_EQ(lock.acquire(*fs_, path_), LockOutcome::Acquired);
}

TEST_F(DirectoryLockTest, TheQueryTakesNoLockAndCreatesNoFile) {
  // Starts at -1 so that the 0 expected below must have been written by the query.
  long holder = -1;
  EXPECT_EQ(queryDirectoryLock(*fs_, path_, &holder), LockState::Free);
  EXPECT_EQ(holder, 0);
  EXPECT_FALSE(dir_.exists(kLockFile));

  DirectoryLock lock;
  ASSERT_EQ(lock.acquire(*fs_, path_), LockOutcome::Acquired);
  const auto before = dir_.snapshot();
  EXPECT_EQ(queryDirectoryLock(*fs_, path_, &holder), LockState::Held);
  EXPECT_EQ(holder, static_cast<long>(::getpid()));
  EXPECT_EQ(dir_.snapshot(), before);
  lock.release();
  EXPECT_EQ(queryDirectoryLock(*fs_, path_, &holder), LockState::Free);
  // Querying did not hold anything: a run gets the directory at once.
  EXPECT_EQ(lock.acquire(*fs_, path_), LockOutcome::Acquired);
}

TEST_F(DirectoryLockTest, ALinkOrOtherFileInPlaceOfTheLockFileIsRefused) {
  TempDir outside;
  outside.write("target", "someone else's file");
  // Puts something other than a plain file of its own at lockPath; the cases that need no outside
  // file ignore target.
  struct Case {
    const char* label;
    void (*make)(const std::string& lockPath, const std::string& target);
  };
  const Case cases[] = {
      {"symbolic link", [](const std::string& lock, const std::string& target) {
         std::filesystem::create_symlink(target, lock);
       }},
      {"dangling symbolic link", [](const std::string& lock, const std::string& target) {
         // Opening this path for creation in the usual way would follow the link and make the
         // absent file, which the last check of the loop looks for.
         std::filesystem::create_symlink(target + ".absent", lock);
       }},
      {"hard link", [](const std::string& lock, const std::string& target) {
         // The two names share one file, so a holder's text written to the lock file would
         // overwrite the outside file.
         std::filesystem::create_hard_link(target, lock);
       }},
      {"directory", [](const std::string& lock, const std::string&) { std::filesystem::create_directory(lock); }},
      {"named pipe", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir db;
    c.make(db.file(kLockFile), outside.file("target"));
    DirectoryLock lock;
    EXPECT_EQ(lock.acquire(*fs_, testing::dosDirectory(db.path())), LockOutcome::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.failure().describe().find(kLockFile), std::string::npos) << lock.failure().describe();
    EXPECT_EQ(outside.read("target"), "someone else's file");
    EXPECT_FALSE(std::filesystem::exists(outside.file("target.absent")));
  }
}

TEST_F(DirectoryLockTest, EachFailingCallIsReportedAndLeavesTheDirectoryFree) {
  for (const char* operation : {"open", "lock", "write"}) {
    SCOPED_TRACE(operation);
    TempDir db;
    FaultyFileSystem fs(*fs_);
    // Fails the first such call on the lock file with EIO, the error whose text is looked for
    // below.
    fs.addFault({operation, kLockFile, 1, EIO});
    DirectoryLock lock;
    EXPECT_EQ(lock.acquire(fs, testing::dosDirectory(db.path())), LockOutcome::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failure().operation, operation);
    EXPECT_NE(lock.failure().describe().find("Input/output error"), std::string::npos);
    // The failed lock object still exists at this point, so acquire itself must have let go. This
    // matters most for "write", which fails when the lock is already taken.
    DirectoryLock next;
    EXPECT_EQ(next.acquire(*fs_, testing::dosDirectory(db.path())), LockOutcome::Acquired);
  }
}

// Every call that taking the lock makes, as the log of a lock taken shows
// it, fails in turn; and the "program" stops dead at each change it makes
// (creating the lock file, writing the holder): the directory is free for
// the next run each time, and a lock file left half-written by the dead
// run is taken over with the holder's text whole.
TEST_F(DirectoryLockTest, EveryCallFailedAndEveryCrashPointLeaveTheDirectoryFree) {
  std::vector<std::string> calls;
  int changes = 0;
  {
    // A first run without faults records which calls touch the lock file and how many changes are
    // made; the loops below work from that record.
    TempDir db;
    FaultyFileSystem fs(*fs_);
    DirectoryLock lock;
    ASSERT_EQ(lock.acquire(fs, testing::dosDirectory(db.path())), LockOutcome::Acquired);
    for (const std::string& entry : fs.log())
      if (entry.find(kLockFile) != std::string::npos) calls.push_back(entry.substr(0, entry.find(' ')));
    changes = fs.changesSoFar();
  }
  ASSERT_GE(calls.size(), 3u);  // open, lock, write
  ASSERT_GE(changes, 2);        // the file created, the holder written
  for (size_t i = 0; i < calls.size(); ++i) {
    int occurrence = 0;
    // Counts the calls of the same name up to and including this one, since a fault is set by name
    // and occurrence: in open, write, write the last is write #2.
    for (size_t j = 0; j <= i; ++j) occurrence += calls[j] == calls[i];
    SCOPED_TRACE(calls[i] + " #" + std::to_string(occurrence));
    TempDir db;
    FaultyFileSystem fs(*fs_);
    fs.addFault({calls[i], kLockFile, occurrence, EIO});
    DirectoryLock lock;
    EXPECT_EQ(lock.acquire(fs, testing::dosDirectory(db.path())), LockOutcome::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.failure().describe().find(kLockFile), std::string::npos) << lock.failure().describe();
    DirectoryLock next;
    EXPECT_EQ(next.acquire(*fs_, testing::dosDirectory(db.path())), LockOutcome::Acquired);
  }
  struct Crash {};
  // Stops short of the full count, so that each run dies with a change still to make: with 2
  // changes, only n = 1 is tried.
  for (int n = 1; n < changes; ++n) {
    SCOPED_TRACE("crash after " + std::to_string(n) + " changes");
    TempDir db;
    {
      // This block is the run that dies: its lock and file system are gone before the next run
      // tries the directory through the real one.
      FaultyFileSystem fs(*fs_);
      fs.crashAfter(n, [] { throw Crash{}; });
      DirectoryLock lock;
      EXPECT_THROW(lock.acquire(fs, testing::dosDirectory(db.path())), Crash);
    }
    DirectoryLock next;
    EXPECT_EQ(next.acquire(*fs_, testing::dosDirectory(db.path())), LockOutcome::Acquired);
    const std::string text = db.read(kLockFile);
    // Trailing blanks and newlines are cut off before comparing, so padding is accepted but any
    // other remnant is not. A text of nothing else would give npos + 1 = 0 and compare as empty.
    EXPECT_EQ(text.substr(0, text.find_last_not_of(" \n") + 1),
              "KINLEX run, process " + std::to_string(::getpid()));
  }
}

// The query of a reader that changes nothing: each of its calls failing
// makes the answer "cannot be told", never "free".
TEST_F(DirectoryLockTest, AFailedQueryIsUnknownNeverFree) {
  // The directory really is held throughout, so an answer of Free would send a reader into files
  // in use.
  DirectoryLock holder;
  ASSERT_EQ(holder.acquire(*fs_, path_), LockOutcome::Acquired);
  for (const char* operation : {"open", "lockstate"}) {
    SCOPED_TRACE(operation);
    FaultyFileSystem fs(*fs_);
    fs.addFault({operation, kLockFile, 1, EIO});
    long process = 0;
    EXPECT_EQ(queryDirectoryLock(fs, path_, &process), LockState::Unknown);
  }
}

}  // namespace
}  // namespace kinlex
