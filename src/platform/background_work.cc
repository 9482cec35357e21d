#include "platform/background_work.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/quiet_thread.h"
#include "platform/work_threads.h"

namespace kinlex {
namespace {

// The work is computing over buffers, the sorts of the name table among
// it, whose recursion is shallow; the stack is address space, only the
// pages touched take memory.
constexpr size_t kBackgroundStack = 1024 * 1024;

// The thread and the work handed to it. Made once and never destroyed: the
// thread still waits on it while the process exits.
struct Worker {
  std::mutex lock;
  std::condition_variable handedOver;  // work was handed over
  std::condition_variable returned;    // the work handed over has returned
  // Set from handing over until the work has returned; read by the thread
  // only while busy, when nothing else changes it.
  std::function<void()> work;
  bool busy = false;
  bool made = false;     // making the thread was tried
  bool running = false;  // the thread was made
};

Worker* shared = nullptr;

// A child of fork has none of its parent's threads: it does its work at
// once on its own thread, on records of its own (the parent's may have
// been held by a thread the child does not have).
void forgetTheThreadInAChild() {
  shared = new Worker;
  shared->made = true;
}

Worker& worker() {
  static const bool registered = [] {
    shared = new Worker;
    return pthread_atfork(nullptr, nullptr, forgetTheThreadInAChild) == 0;
  }();
  static_cast<void>(registered);
  return *shared;
}

thread_local bool onBackgroundThread = false;

// noexcept: work that throws ends the program at once, instead of the
// program's thread going on while the work's records are left half made.
void doWork(const std::function<void()>& work) noexcept { work(); }

void* backgroundMain(void* made) {
  Worker& w = *static_cast<Worker*>(made);
  onBackgroundThread = true;
  // The allocator's own records for this thread are made now, at the
  // program's start, below everything the run allocates (see
  // startWorkThreads), not at the first work over the run's heap.
  std::free(std::malloc(1));
  for (;;) {
    {
      std::unique_lock<std::mutex> held(w.lock);
      w.handedOver.wait(held, [&] { return w.busy; });
    }
    doWork(w.work);
    {
      const std::lock_guard<std::mutex> held(w.lock);
      w.work = nullptr;
      w.busy = false;
    }
    w.returned.notify_all();
  }
  return nullptr;
}

// Makes the thread once (platform/quiet_thread.h: every signal blocked, so
// that a signal reaches the program's thread).
void makeThread(Worker& w) {
  w.made = true;
  w.running = startQuietThread(backgroundMain, &w, kBackgroundStack);
}

}  // namespace

void startBackgroundThread() {
  Worker& w = worker();
  if (!w.made) makeThread(w);
}

void awaitBackgroundWork() {
  if (onBackgroundThread) return;
  Worker& w = worker();
  std::unique_lock<std::mutex> held(w.lock);
  w.returned.wait(held, [&] { return !w.busy; });
}

void BackgroundWork::start(std::function<void()> work) {
  if (onBackgroundThread) {
    work();
    return;
  }
  awaitBackgroundWork();
  Worker& w = worker();
  const bool beside = workThreadCount() >= 2;
  if (beside && !w.made) makeThread(w);
  if (!beside || !w.running) {
    work();
    return;
  }
  {
    const std::lock_guard<std::mutex> held(w.lock);
    w.work = std::move(work);
    w.busy = true;
  }
  begun_ = true;
  w.handedOver.notify_one();
}

void BackgroundWork::wait() {
  if (!begun_) return;
  begun_ = false;
  awaitBackgroundWork();
}

}  // namespace kinlex
