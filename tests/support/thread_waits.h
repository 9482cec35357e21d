// For the tests of the program's threads: whether there is a processor for
// a second thread, and a bounded wait for another thread's sign.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/work_threads.h"

namespace kinlex::testing {

// Sets the usual limit of the work threads and tells whether it gives a
// second one (a machine, or a process held by taskset, with one processor
// does not).
inline bool enoughProcessors() {
  setWorkThreadLimit(4);
  return workThreadCount() >= 2;
}

// Waits for the flag, false after a minute: work that waits for another
// thread's sign never sees it when both are done on one thread. A minute,
// so that a loaded machine that is slow to run a thread is not taken for
// that.
inline bool waitFor(const std::atomic<bool>& flag) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace kinlex::testing
