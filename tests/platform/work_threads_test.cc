#include "platform/work_threads.h"
#include "support/thread_waits.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kinlex {
namespace {

class WorkThreadsTest : public ::testing::Test {
 protected:
  void TearDown() override { setWorkThreadLimit(4); }
};

using testing::enoughProcessors;
using testing::waitFor;

// Two parts, each waiting for the other to begin: true when they met,
// which they cannot when both run on one thread.
bool twoPartsMeet() {
  std::atomic<bool> begun[2] = {false, false};
  std::atomic<bool> metTheOther[2] = {false, false};
  runParts(2, [&](uint32_t k) {
    begun[k] = true;
    metTheOther[k] = waitFor(begun[1 - k]);
  });
  return metTheOther[0] && metTheOther[1];
}

TEST_F(WorkThreadsTest, EveryPartRunsOnceWhateverThePartsAndThreads) {
  for (uint32_t limit : {1u, 2u, 4u}) {
    setWorkThreadLimit(limit);
    for (uint32_t parts : {0u, 1u, 2u, 3u, 7u, 1000u}) {
      std::vector<std::atomic<int>> calls(parts);
      for (int round = 0; round < 3; ++round) runParts(parts, [&](uint32_t k) { calls[k].fetch_add(1); });
      for (uint32_t k = 0; k < parts; ++k)
        EXPECT_EQ(calls[k].load(), 3) << "limit " << limit << ", part " << k << " of " << parts;
    }
  }
}

// Ranges cover every position once, in ranges of about the size asked
// (of one position at least), and a count that fits one range is one call.
TEST_F(WorkThreadsTest, RangesCoverEveryPositionOnce) {
  struct Case {
    uint32_t count;
    uint32_t perPart;
    uint32_t calls;  // 0: not checked
  };
  const Case cases[] = {{0, 8, 1}, {1, 8, 1}, {8, 8, 1}, {9, 8, 2}, {5, 1, 5}, {5, 0, 5}, {1000, 7, 143}, {65535, 8192, 8}};
  for (uint32_t limit : {1u, 4u}) {
    setWorkThreadLimit(limit);
    for (const Case& c : cases) {
      std::vector<std::atomic<int>> covered(c.count);
      std::atomic<uint32_t> calls{0};
      std::atomic<bool> outside{false};
      runRanges(c.count, c.perPart, [&](uint32_t from, uint32_t to) {
        ++calls;
        if (from > to || to > c.count) {
          outside = true;
          return;
        }
        for (uint32_t k = from; k < to; ++k) covered[k].fetch_add(1);
      });
      SCOPED_TRACE("limit " + std::to_string(limit) + ", count " + std::to_string(c.count) + ", per part " +
                   std::to_string(c.perPart));
      ASSERT_FALSE(outside.load());
      EXPECT_EQ(calls.load(), c.calls);
      for (uint32_t k = 0; k < c.count; ++k) ASSERT_EQ(covered[k].load(), 1) << "position " << k;
    }
  }
}

// Calls that want fewer helpers than there are, between calls that want
// them all: a helper left out of one call must not take the next call for
// it, or the caller would return while a part still runs.
TEST_F(WorkThreadsTest, CallsOfFewAndOfManyPartsInTurnEachEndAfterAllTheirParts) {
  setWorkThreadLimit(4);
  for (int call = 0; call < 3000; ++call) {
    const uint32_t parts = call % 3 == 0 ? 2 : 9;
    std::atomic<uint32_t> done{0};
    runParts(parts, [&](uint32_t) {
      if (call % 5 == 0) std::this_thread::yield();
      done.fetch_add(1);
    });
    ASSERT_EQ(done.load(), parts) << "call " << call;
  }
}

TEST_F(WorkThreadsTest, PartsRunAtOnceOnHelpers) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor";
  setWorkThreadLimit(2);
  ASSERT_EQ(workThreadCount(), 2u);
  EXPECT_TRUE(twoPartsMeet());
}

TEST_F(WorkThreadsTest, ALimitOfOneRunsEveryPartOnTheCallingThread) {
  setWorkThreadLimit(1);
  EXPECT_EQ(workThreadCount(), 1u);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  runParts(50, [&](uint32_t) {
    if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
  });
  EXPECT_EQ(elsewhere.load(), 0);
}

// A termination signal or a key read's interruption must reach the
// program's own thread, never a helper.
TEST_F(WorkThreadsTest, HelpersBlockEverySignal) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor";
  setWorkThreadLimit(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> helperParts{0};
  std::atomic<int> unblocked{0};
  std::atomic<bool> begun[2] = {false, false};
  runParts(2, [&](uint32_t k) {
    begun[k] = true;
    waitFor(begun[1 - k]);  // so that the other part is on another thread
    if (std::this_thread::get_id() == caller) return;
    helperParts.fetch_add(1);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD})
      if (sigismember(&mask, signal) != 1) unblocked.fetch_add(1);
  });
  ASSERT_EQ(helperParts.load(), 1);
  EXPECT_EQ(unblocked.load(), 0);
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGTERM), 0) << "making the helpers left the caller's signals blocked";
}

// The threads of this process, as the system counts them.
int threadsOfTheProcess() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Made once, however often asked for, with the caller's signals as they
// were; the calls after them use them.
TEST_F(WorkThreadsTest, StartingTheHelpersMakesThemOnce) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor";
  startWorkThreads();
  const int threads = threadsOfTheProcess();
  startWorkThreads();
  runParts(8, [](uint32_t) {});
  EXPECT_EQ(threadsOfTheProcess(), threads);
  // The caller and its helpers (a sanitizer may run a thread of its own).
  EXPECT_GE(threads, static_cast<int>(workThreadCount()));
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGTERM), 0);
  setWorkThreadLimit(2);
  EXPECT_TRUE(twoPartsMeet());
}

// A process held to one processor (taskset) does its parts on its own
// thread, however many processors the machine has. In a child process, so
// that this one keeps its processors.
TEST_F(WorkThreadsTest, AProcessHeldToOneProcessorUsesOneThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the helpers run here already
  EXPECT_EXIT(
      {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) std::_Exit(2);
        setWorkThreadLimit(4);
        std::_Exit(workThreadCount() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WorkThreadsTest, ACallFromInsideAPartRunsOnThatThread) {
  setWorkThreadLimit(4);
  std::atomic<int> inner{0};
  std::atomic<int> moved{0};
  runParts(4, [&](uint32_t) {
    const std::thread::id here = std::this_thread::get_id();
    runParts(3, [&](uint32_t) {
      inner.fetch_add(1);
      if (std::this_thread::get_id() != here) moved.fetch_add(1);
    });
  });
  EXPECT_EQ(inner.load(), 12);
  EXPECT_EQ(moved.load(), 0);
}

// The program's thread and background work each calling at once (which
// the phases do not do today): each call still has every one of its parts
// run once, the one that finds the helpers taken running its own alone.
TEST_F(WorkThreadsTest, TwoCallersAtOnceEachHaveEveryPartRunOnce) {
  if (!enoughProcessors()) GTEST_SKIP() << "one processor: no helpers to share";
  constexpr int kRounds = 300;
  std::atomic<bool> go{false};
  const auto callMany = [&go](std::vector<std::atomic<int>>& calls) {
    while (!go.load()) std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round)
      runParts(static_cast<uint32_t>(calls.size()), [&calls](uint32_t k) { calls[k].fetch_add(1); });
  };
  std::vector<std::atomic<int>> mine(48);
  std::vector<std::atomic<int>> theirs(48);
  std::thread other([&] { callMany(theirs); });
  go = true;
  callMany(mine);
  other.join();
  for (size_t k = 0; k < mine.size(); ++k) {
    EXPECT_EQ(mine[k].load(), kRounds) << "part " << k;
    EXPECT_EQ(theirs[k].load(), kRounds) << "part " << k;
  }
}

}  // namespace
}  // namespace kinlex
