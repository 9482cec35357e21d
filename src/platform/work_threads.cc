#include "platform/work_threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kinlex {
namespace {

// Beyond a few threads the phases' parts are too short to gain more than
// the waking costs, and the machine is shared with the user's other work.
constexpr uint32_t kMostThreads = 4;

// The helpers and the call they work on. Made once and never destroyed:
// helpers still wait on it while the process exits.
struct Pool {
  std::mutex lock;
  std::condition_variable wake;      // a call was begun
  std::condition_variable finished;  // the last helper left the call
  uint64_t call = 0;                 // counts the calls begun
  const std::function<void(uint32_t)>* part = nullptr;
  uint32_t parts = 0;
  std::atomic<uint32_t> nextPart{0};
  uint32_t helpersWanted = 0;  // helpers 0..helpersWanted-1 take parts of the call
  uint32_t helpersInCall = 0;  // of those, the ones that have not yet left it
  uint32_t helpers = 0;        // helpers made
  bool made = false;           // making them was tried
};

Pool& pool() {
  static Pool* const shared = new Pool;
  return *shared;
}

std::atomic<uint32_t> threadLimit{kMostThreads};
thread_local bool insidePart = false;

void takeParts(Pool& p, const std::function<void(uint32_t)>& part, uint32_t parts) {
  insidePart = true;
  for (uint32_t k = p.nextPart.fetch_add(1, std::memory_order_relaxed); k < parts;
       k = p.nextPart.fetch_add(1, std::memory_order_relaxed))
    part(k);
  insidePart = false;
}

void* helperMain(void* number) {
  const auto helper = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(number));
  Pool& p = pool();
  uint64_t seen = 0;
  std::unique_lock<std::mutex> held(p.lock);
  for (;;) {
    p.wake.wait(held, [&] { return p.call != seen; });
    seen = p.call;
    if (helper >= p.helpersWanted) continue;
    const std::function<void(uint32_t)>* part = p.part;
    const uint32_t parts = p.parts;
    held.unlock();
    takeParts(p, *part, parts);
    held.lock();
    if (--p.helpersInCall == 0) p.finished.notify_one();
  }
  return nullptr;
}

// Makes the helpers once, with every signal blocked (a new thread starts
// with its maker's mask), and gives the calling thread its mask back.
void makeHelpers(Pool& p) {
  p.made = true;
  const unsigned processors = std::thread::hardware_concurrency();
  const uint32_t wanted = (processors == 0 ? 1 : std::min<uint32_t>(processors, kMostThreads)) - 1;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  if (pthread_sigmask(SIG_BLOCK, &all, &before) != 0) return;
  for (uint32_t k = 0; k < wanted; ++k) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, helperMain, reinterpret_cast<void*>(static_cast<uintptr_t>(k))) != 0) break;
    pthread_detach(thread);
    ++p.helpers;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

uint32_t workThreadCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  const uint32_t machine = processors == 0 ? 1 : std::min<uint32_t>(processors, kMostThreads);
  return std::min(machine, threadLimit.load(std::memory_order_relaxed));
}

void setWorkThreadLimit(uint32_t threads) { threadLimit.store(threads < 1 ? 1 : threads, std::memory_order_relaxed); }

void runParts(uint32_t parts, const std::function<void(uint32_t)>& part) {
  const uint32_t threads = workThreadCount();
  if (parts <= 1 || threads <= 1 || insidePart) {
    for (uint32_t k = 0; k < parts; ++k) part(k);
    return;
  }
  Pool& p = pool();
  std::unique_lock<std::mutex> held(p.lock);
  if (!p.made) makeHelpers(p);
  if (p.helpers == 0) {
    held.unlock();
    for (uint32_t k = 0; k < parts; ++k) part(k);
    return;
  }
  p.part = &part;
  p.parts = parts;
  p.nextPart.store(0, std::memory_order_relaxed);
  p.helpersWanted = std::min(p.helpers, std::min(threads, parts) - 1);
  p.helpersInCall = p.helpersWanted;
  ++p.call;
  p.wake.notify_all();
  held.unlock();
  takeParts(p, part, parts);
  held.lock();
  p.finished.wait(held, [&] { return p.helpersInCall == 0; });
  p.part = nullptr;
}

}  // namespace kinlex
