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
// The file work: calls of the file layer, a directory's listing (32 KiB)
// the largest thing on its stack.
constexpr size_t kFileWorkStack = 256 * 1024;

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

// The background thread's and the file-work thread's.
Worker* computing = nullptr;
Worker* filing = nullptr;

// A child of fork has none of its parent's threads: it does its work at
// once on its own thread, on records of its own (the parent's may have
// been held by a thread the child does not have), and has no file work
// beside.
void forgetTheThreadsInAChild() {
  computing = new Worker;
  computing->made = true;
  filing = new Worker;
  filing->made = true;
}

void registerWorkers() {
  static const bool registered = [] {
    computing = new Worker;
    filing = new Worker;
    return pthread_atfork(nullptr, nullptr, forgetTheThreadsInAChild) == 0;
  }();
  static_cast<void>(registered);
}

Worker& worker() {
  registerWorkers();
  return *computing;
}

Worker& fileWorker() {
  registerWorkers();
  return *filing;
}

// The worker whose thread this is; none on the program's thread.
thread_local const Worker* ownWorker = nullptr;

// noexcept: work that throws ends the program at once, instead of the
// program's thread going on while the work's records are left half made.
void doWork(const std::function<void()>& work) noexcept { work(); }

void* backgroundMain(void* made) {
  Worker& w = *static_cast<Worker*>(made);
  ownWorker = &w;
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
void makeThread(Worker& w, size_t stackBytes) {
  w.made = true;
  w.running = startQuietThread(backgroundMain, &w, stackBytes);
}

void awaitWorker(Worker& w) {
  std::unique_lock<std::mutex> held(w.lock);
  w.returned.wait(held, [&] { return !w.busy; });
}

// Hands the work to the worker's thread, made first when it is not yet,
// once the work before has returned (or, unless `waiting`, only when it
// has); false when that cannot be (then nothing is handed over).
bool handOver(Worker& w, size_t stackBytes, std::function<void()>& work, bool waiting) {
  if (waiting) awaitWorker(w);
  const bool beside = workThreadCount() >= 2;
  if (beside && !w.made) makeThread(w, stackBytes);
  if (!beside || !w.running) return false;
  {
    const std::lock_guard<std::mutex> held(w.lock);
    if (w.busy) return false;
    w.work = std::move(work);
    w.busy = true;
  }
  w.handedOver.notify_one();
  return true;
}

}  // namespace

void startBackgroundThread() {
  Worker& w = worker();
  if (!w.made) makeThread(w, kBackgroundStack);
}

void awaitBackgroundWork() {
  Worker& w = worker();
  if (ownWorker == &w) return;
  awaitWorker(w);
}

void BackgroundWork::start(std::function<void()> work) {
  if (ownWorker == &worker()) {
    work();
    return;
  }
  if (handOver(worker(), kBackgroundStack, work, true)) {
    begun_ = true;
    return;
  }
  work();
}

void BackgroundWork::wait() {
  if (!begun_) return;
  begun_ = false;
  awaitBackgroundWork();
}

void startFileWorkThread() {
  Worker& w = fileWorker();
  if (!w.made) makeThread(w, kFileWorkStack);
}

bool FileWorkBeside::start(std::function<void()> work) {
  // From the file-work thread itself there is no thread beside it to have.
  if (ownWorker == &fileWorker()) return false;
  begun_ = handOver(fileWorker(), kFileWorkStack, work, false);
  return begun_;
}

void FileWorkBeside::wait() {
  if (!begun_) return;
  begun_ = false;
  awaitWorker(fileWorker());
}

}  // namespace kinlex
