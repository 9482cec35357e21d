#include "platform/work_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/quiet_thread.h"

namespace kinlex {
namespace {

// Beyond a few threads the phases' parts are too short to gain more than
// the waking costs, and the machine is shared with the user's other work.
constexpr uint32_t kMostThreads = 4;

// Waking a thread asleep costs about a tenth of a millisecond here, as
// much as a short part. So a helper that finished a call looks for the
// next one for a while before it sleeps (a phase often makes its calls
// in quick succession), and the caller looks for the helpers' end for a
// while before it sleeps.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(250);

// The helpers and the call they work on. Made once and never destroyed:
// helpers still wait on it while the process exits.
struct Pool {
  std::mutex lock;
  std::condition_variable wake;      // a call was begun
  std::condition_variable finished;  // the last helper left the call
  std::atomic<uint64_t> call{0};     // counts the calls begun
  // Set before `call` is counted up, read after it is seen changed.
  const std::function<void(uint32_t)>* part = nullptr;
  uint32_t parts = 0;
  uint32_t helpersWanted = 0;  // helpers 0..helpersWanted-1 take parts of the call
  std::atomic<uint32_t> nextPart{0};
  // The helpers that have not yet left the call. Every helper, wanted or
  // not, leaves each call before the next is begun, so none can read the
  // next call's settings as the last one's.
  std::atomic<uint32_t> helpersInCall{0};
  uint32_t helpers = 0;  // helpers made
  bool made = false;     // making them was tried
  // Held by the thread whose call the helpers work on.
  std::mutex caller;
};

Pool& pool() {
  static Pool* const shared = new Pool;
  return *shared;
}

// A helper's stack: parts are plain loops over buffers, with a few
// kilobytes of their own at most; the default 8 MiB a thread would take
// that much more of the address space a limit may hold the program to.
constexpr size_t kHelperStack = 256 * 1024;

std::atomic<uint32_t> threadLimit{kMostThreads};
thread_local bool insidePart = false;

// The processors this process may run on (its affinity mask, which a user
// may have narrowed with taskset), at most kMostThreads, at least one.
uint32_t usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int processors = 0;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
  if (processors <= 0) processors = static_cast<int>(std::thread::hardware_concurrency());
  return processors <= 0 ? 1 : std::min<uint32_t>(static_cast<uint32_t>(processors), kMostThreads);
}

// noexcept: a part must not throw (it is plain computing); should one, the
// program ends at once instead of the caller returning while parts still
// run on the helpers over its frame.
void takeParts(Pool& p, const std::function<void(uint32_t)>& part, uint32_t parts) noexcept {
  insidePart = true;
  for (uint32_t k = p.nextPart.fetch_add(1, std::memory_order_relaxed); k < parts;
       k = p.nextPart.fetch_add(1, std::memory_order_relaxed))
    part(k);
  insidePart = false;
}

// Looks for `done` to hold for a while, then sleeps on `signal` until it
// does.
template <typename Done>
void awaitCondition(Pool& p, std::condition_variable& signal, Done done) {
  const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) {
      std::unique_lock<std::mutex> held(p.lock);
      signal.wait(held, done);
      return;
    }
    std::this_thread::yield();
  }
}

void* helperMain(void* number) {
  const auto helper = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(number));
  Pool& p = pool();
  uint64_t seen = 0;
  for (;;) {
    awaitCondition(p, p.wake, [&] { return p.call.load(std::memory_order_acquire) != seen; });
    seen = p.call.load(std::memory_order_acquire);
    if (helper < p.helpersWanted) takeParts(p, *p.part, p.parts);
    if (p.helpersInCall.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const std::lock_guard<std::mutex> held(p.lock);
      p.finished.notify_one();
    }
  }
  return nullptr;
}

// Makes the helpers once (platform/quiet_thread.h: every signal blocked).
void makeHelpers(Pool& p) {
  p.made = true;
  p.helpers = static_cast<uint32_t>(startQuietThreads(helperMain, usableProcessors() - 1, kHelperStack));
}

}  // namespace

uint32_t workThreadCount() { return std::min(usableProcessors(), threadLimit.load(std::memory_order_relaxed)); }

void setWorkThreadLimit(uint32_t threads) { threadLimit.store(threads < 1 ? 1 : threads, std::memory_order_relaxed); }

void startWorkThreads() {
  Pool& p = pool();
  if (!p.made) makeHelpers(p);
}

void runParts(uint32_t parts, const std::function<void(uint32_t)>& part) {
  const uint32_t threads = workThreadCount();
  if (parts <= 1 || threads <= 1 || insidePart) {
    for (uint32_t k = 0; k < parts; ++k) part(k);
    return;
  }
  Pool& p = pool();
  // One call at a time has the helpers: a thread that finds them taken by
  // another's (the program's thread and background work, should both ever
  // call at once) does its parts alone, which gives the same result.
  const std::unique_lock<std::mutex> calling(p.caller, std::try_to_lock);
  if (!calling.owns_lock()) {
    for (uint32_t k = 0; k < parts; ++k) part(k);
    return;
  }
  if (!p.made) makeHelpers(p);
  if (p.helpers == 0) {
    for (uint32_t k = 0; k < parts; ++k) part(k);
    return;
  }
  // Every helper has left the last call, so none reads these while they
  // are set; counting up `call` publishes them.
  p.part = &part;
  p.parts = parts;
  p.helpersWanted = std::min(p.helpers, std::min(threads, parts) - 1);
  p.nextPart.store(0, std::memory_order_relaxed);
  p.helpersInCall.store(p.helpers, std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> held(p.lock);
    p.call.fetch_add(1, std::memory_order_release);
  }
  p.wake.notify_all();
  takeParts(p, part, parts);
  awaitCondition(p, p.finished, [&] { return p.helpersInCall.load(std::memory_order_acquire) == 0; });
  p.part = nullptr;
}

void runRanges(uint32_t count, uint32_t perPart, const std::function<void(uint32_t, uint32_t)>& range) {
  perPart = std::max<uint32_t>(perPart, 1);
  const auto parts = static_cast<uint32_t>((uint64_t{count} + perPart - 1) / perPart);
  if (parts <= 1) {
    range(0, count);
    return;
  }
  runParts(parts, [&range, count, parts](uint32_t part) {
    range(static_cast<uint32_t>(uint64_t{count} * part / parts), static_cast<uint32_t>(uint64_t{count} * (part + 1) / parts));
  });
}

}  // namespace kinlex
