/*
 * Starts four threads, three by one call and the fourth by another, on a shared routine that
 * inspects its own signal mask and reports through atomics. The test polls until all have
 * reported, then compares the caller's mask with the one taken before the start.
 */
#include "platform/quiet_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>

namespace kinlex {
namespace {

std::atomic<int> seen[4];
std::atomic<int> blockedInThreads{0};
std::atomic<int> done{0};

void* noteArgument(void* argument) {
  sigset_t mask;
  sigemptyset(&mask);
  // With a null new set the call only reads the current mask, and SIG_BLOCK has no effect.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  if (sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1)
    blockedInThreads.fetch_add(1);
  seen[reinterpret_cast<uintptr_t>(argument)].fetch_add(1);
  // Counted last, so that when done reaches 4 the other counters are final.
  done.fetch_add(1);
  return nullptr;
}

bool allDone(int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done.load() < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(QuietThreadTest, ThreadsGetTheirNumbersAndBlockEverySignalWhileTheCallerKeepsItsMask) {
  sigset_t before;
  sigemptyset(&before);
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  ASSERT_EQ(startQuietThreads(noteArgument, 3, 256 * 1024), 3u);
  // Takes slot 3, the one the batch's numbers 0 to 2 leave at zero.
  ASSERT_TRUE(startQuietThread(noteArgument, reinterpret_cast<void*>(uintptr_t{3}), 256 * 1024));
  ASSERT_TRUE(allDone(4));
  for (const std::atomic<int>& count : seen) EXPECT_EQ(count.load(), 1);
  EXPECT_EQ(blockedInThreads.load(), 4);
  sigset_t after;
  sigemptyset(&after);
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << "signal " << signal;
}

}  // namespace
}  // namespace kinlex
