#include "platform/background_work.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/program_exit.h"
#include "platform/work_threads.h"
#include "support/thread_waits.h"

namespace kinlex {
namespace {

class BackgroundWorkTest : public ::testing::Test {
 protected:
  void TearDown() override { setWorkThreadLimit(4); }
};

using testing::enoughProcessors;
using testing::waitFor;

TEST_F(BackgroundWorkTest, WorkRunsBesideTheCallerOnAThreadOfItsOwn) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work runs on the caller's thread";
  std::atomic<bool> begun{false};
  std::atomic<bool> callerWent{false};
  std::atomic<bool> sawTheCaller{false};
  std::thread::id workThread;
  BackgroundWork work;
  work.start([&] {
    workThread = std::this_thread::get_id();
    begun = true;
    sawTheCaller = waitFor(callerWent);
  });
  // start returned while the work still waits for the caller.
  EXPECT_TRUE(waitFor(begun));
  callerWent = true;
  work.wait();
  EXPECT_TRUE(sawTheCaller);
  EXPECT_NE(workThread, std::this_thread::get_id());
}

TEST_F(BackgroundWorkTest, OnOneThreadTheWorkIsDoneBeforeStartReturns) {
  setWorkThreadLimit(1);
  std::thread::id workThread;
  bool done = false;
  BackgroundWork work;
  work.start([&] {
    workThread = std::this_thread::get_id();
    done = true;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(workThread, std::this_thread::get_id());
  work.wait();  // nothing to wait for
}

// Work that takes a while and only then marks itself done: whoever waited
// for it must find the mark.
void startSlowWork(BackgroundWork& work, std::atomic<bool>& done) {
  work.start([&done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    done = true;
  });
}

TEST_F(BackgroundWorkTest, WaitingReturnsOnlyOnceTheWorkHasReturned) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work is done before start returns";
  for (uint32_t limit : {1u, 4u}) {
    setWorkThreadLimit(limit);
    std::atomic<bool> done{false};
    BackgroundWork work;
    startSlowWork(work, done);
    work.wait();
    EXPECT_TRUE(done) << "limit " << limit;
    work.wait();  // a second wait returns at once
  }
}

TEST_F(BackgroundWorkTest, TheObjectWaitsForItsWorkWhenItGoes) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work is done before start returns";
  std::atomic<bool> done{false};
  {
    BackgroundWork work;
    startSlowWork(work, done);
  }
  EXPECT_TRUE(done);
}

TEST_F(BackgroundWorkTest, NewWorkWaitsForTheWorkBefore) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work is done before start returns";
  std::atomic<bool> firstDone{false};
  std::atomic<bool> firstDoneWhenSecondBegan{false};
  BackgroundWork first;
  BackgroundWork second;
  startSlowWork(first, firstDone);
  second.start([&] { firstDoneWhenSecondBegan = firstDone.load(); });
  second.wait();
  first.wait();
  EXPECT_TRUE(firstDoneWhenSecondBegan);
}

TEST_F(BackgroundWorkTest, TheEndOfTheProgramWaitsForTheWork) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work is done before start returns";
  struct Ended {};
  const ExitHandler previous = setExitHandler([](int) { throw Ended{}; });
  std::atomic<bool> done{false};
  BackgroundWork work;
  startSlowWork(work, done);
  EXPECT_THROW(exitProgram(0), Ended);
  setExitHandler(previous);
  EXPECT_TRUE(done);
}

TEST_F(BackgroundWorkTest, TheThreadBlocksTheSignalsTheProgramActsOn) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work runs on the caller's thread";
  startBackgroundThread();
  sigset_t mask;
  sigemptyset(&mask);
  BackgroundWork work;
  work.start([&mask] { pthread_sigmask(SIG_BLOCK, nullptr, &mask); });
  work.wait();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
    EXPECT_EQ(sigismember(&mask, signal), 1) << "signal " << signal;
}

// The work waiting for background work, or beginning more, would wait for
// itself: it goes on at once instead, the new work done there and then.
TEST_F(BackgroundWorkTest, TheWorkNeverWaitsForItself) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work runs on the caller's thread";
  bool nestedDone = false;
  bool nestedDoneAtOnce = false;
  BackgroundWork work;
  work.start([&] {
    awaitBackgroundWork();
    BackgroundWork nested;
    nested.start([&] { nestedDone = true; });
    nestedDoneAtOnce = nestedDone;
  });
  work.wait();
  EXPECT_TRUE(nestedDoneAtOnce);
}

// A child of fork has no background thread: its work is done all the same
// (at once, on its own thread), where waiting for the parent's would never
// end; file work beside is declined there, for the caller to do its way.
TEST_F(BackgroundWorkTest, AChildOfForkDoesItsWork) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: the work runs on the caller's thread";
  startBackgroundThread();
  startFileWorkThread();
  BackgroundWork before;
  before.start([] {});
  before.wait();
  FileWorkBeside filesBefore;
  ASSERT_TRUE(filesBefore.start([] {}));
  filesBefore.wait();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // a child that hangs ends instead of holding the test
    std::atomic<bool> done{false};
    BackgroundWork work;
    work.start([&done] { done = true; });
    work.wait();
    bool fileWorkRan = false;
    FileWorkBeside files;
    const bool fileWorkBegun = files.start([&fileWorkRan] { fileWorkRan = true; });
    files.wait();
    _exit(done && !fileWorkBegun && !fileWorkRan ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// File work runs on a thread of its own, beside the background work: each
// waits for a sign of the other, which only two threads running at once
// can give.
TEST_F(BackgroundWorkTest, FileWorkRunsOnAThreadOfItsOwnBesideTheBackgroundWork) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: file work is declined";
  std::atomic<bool> computing{false}, filing{false};
  std::atomic<bool> computingSawFiling{false}, filingSawComputing{false};
  std::thread::id computingThread, filingThread;
  BackgroundWork work;
  FileWorkBeside files;
  work.start([&] {
    computingThread = std::this_thread::get_id();
    computing = true;
    computingSawFiling = waitFor(filing);
  });
  ASSERT_TRUE(files.start([&] {
    filingThread = std::this_thread::get_id();
    filing = true;
    filingSawComputing = waitFor(computing);
  }));
  files.wait();
  work.wait();
  EXPECT_TRUE(computingSawFiling);
  EXPECT_TRUE(filingSawComputing);
  EXPECT_NE(filingThread, std::this_thread::get_id());
  EXPECT_NE(filingThread, computingThread);
}

// File work is declined while the thread is busy with other file work,
// and taken again once that has returned.
TEST_F(BackgroundWorkTest, FileWorkIsDeclinedWhileTheThreadIsBusy) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: file work is declined";
  std::atomic<bool> begun{false}, release{false};
  FileWorkBeside first;
  ASSERT_TRUE(first.start([&] {
    begun = true;
    waitFor(release);
  }));
  ASSERT_TRUE(waitFor(begun));
  bool secondRan = false;
  FileWorkBeside second;
  EXPECT_FALSE(second.start([&] { secondRan = true; }));
  release = true;
  first.wait();
  second.wait();
  EXPECT_FALSE(secondRan);
  EXPECT_TRUE(second.start([&] { secondRan = true; }));
  second.wait();
  EXPECT_TRUE(secondRan);
}

TEST_F(BackgroundWorkTest, OnOneThreadFileWorkIsDeclined) {
  setWorkThreadLimit(1);
  bool ran = false;
  FileWorkBeside files;
  EXPECT_FALSE(files.start([&ran] { ran = true; }));
  files.wait();  // nothing to wait for
  EXPECT_FALSE(ran);
}

// Whoever waits for file work, or lets its object go, finds it returned.
TEST_F(BackgroundWorkTest, FileWorkIsWaitedForByWaitingAndByItsObjectGoing) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: file work is declined";
  for (bool byWaiting : {true, false}) {
    SCOPED_TRACE(byWaiting ? "waiting" : "the object going");
    std::atomic<bool> done{false};
    {
      FileWorkBeside files;
      ASSERT_TRUE(files.start([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done = true;
      }));
      if (byWaiting) {
        files.wait();
        EXPECT_TRUE(done);
        files.wait();  // a second wait returns at once
      }
    }
    EXPECT_TRUE(done);
  }
}

}  // namespace
}  // namespace kinlex
