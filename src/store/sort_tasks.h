// The quicksort of a large range on a copy of its keys, done by a few
// threads that share its parts out as they come. A part, once a partition
// has made it, is sorted by steps that depend only on its own positions,
// its key bounds and the depth of the stack when the quicksort comes to it:
// the left part of a partition made at depth D is sorted at depth D + 1,
// the right part afterwards at depth D with the pivot's key as its lower
// bound. So a right part can be sorted by any thread, at any time, to
// exactly the order the quicksort alone leaves it in.
//
// The calling thread partitions the range until two long parts are left
// and queues both; then each thread takes a task (a part with its bounds
// and depth) and partitions it while it is long: when both parts a
// partition leaves are long it queues the right one, else it sorts the
// short one at once by the ordinary steps (SortSteps::quickSortPart), and
// it carries on with the other. Threads stop when the queue is empty and
// no task is being worked on.
//
// The one moment the tasks cannot reproduce in general is the quicksort
// finding its stack full: it then gives the whole range, in the state it
// has at that moment, to the comb sort. A task that finds its stack full
// makes sort() report kStackFull; the copy is then of no use, and the
// caller copies the keys again and sorts them on one thread. When the
// stack fills while the range is still the only task and every step
// so far was taken in the quicksort's own order (as with many equal keys,
// where each partition leaves a part one shorter and the stack grows by
// one), the copy is in that very state, and sort() reports
// kStackFullInOrder: the caller comb-sorts it as it is.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/work_threads.h"
#include "store/sort_steps.h"

namespace kinlex {

enum class TaskSortOutcome {
  kSorted,            // the range is as the quicksort alone leaves it
  kStackFull,         // the quicksort would have found its stack full: the keys are in no useful order
  kStackFullInOrder,  // the same, the keys as the quicksort alone leaves them when it finds it full
  kNoMemory,          // nothing was done: the keys are as they were
};

template <typename Sequence>
class SortTasks {
 public:
  using Steps = SortSteps<Sequence>;
  using Bound = typename Sequence::Bound;
  using StackEntry = typename Steps::StackEntry;

  // Parts of at least leastTask positions are partitioned by the task
  // loop, and right parts that long become tasks; it is kept above the
  // parts the sequence finishes by their pattern, which the loop does not
  // look for.
  SortTasks(Sequence& sequence, int64_t capacity, int64_t leastTask)
      : sequence_(sequence), capacity_(capacity), leastTask_(std::max<int64_t>(leastTask, kLeastOfLeastTask)) {}

  // Sorts lo..hi as quickSort(lo, hi, a stack of capacity entries) would,
  // on up to `threads` threads (the caller's among them).
  TaskSortOutcome sort(int64_t lo, int64_t hi, uint32_t threads) {
    // Everything the threads use is had first, so that none of them asks
    // for memory. The tasks waiting at any moment are parts no thread has
    // begun, none inside another, each at least leastTask long.
    // The ordinary steps only ever sort parts shorter than leastTask, and
    // a part of n positions never takes more than n - 1 entries (each
    // partition leaves parts shorter than the one it splits), so each
    // thread's stack holds fewer than leastTask entries.
    threads = std::max<uint32_t>(threads, 1);
    queueSize_ = static_cast<size_t>((hi - lo + 1) / leastTask_ + 2);
    queue_.reset(new (std::nothrow) Task[queueSize_]);
    stackSize_ = static_cast<size_t>(std::min(capacity_, leastTask_));
    stacks_.reset(new (std::nothrow) StackEntry[stackSize_ * threads]);
    if (!queue_ || !stacks_) return TaskSortOutcome::kNoMemory;
    head_ = 0;
    tail_ = 0;
    unfinished_.store(0, std::memory_order_relaxed);
    waiting_.store(0, std::memory_order_relaxed);
    full_.store(false, std::memory_order_relaxed);
    fullInOrder_ = false;
    // The range's first partitions are made here, the other threads woken
    // only once there are two long parts to share out: a range that never
    // splits into two long parts (all its keys equal, say) costs no more
    // than on one thread, and its keys stay with this thread's caches.
    Steps steps(sequence_);
    const Task range{lo, hi + 1, Sequence::noBound(), Sequence::noBound(), 1};
    if (sortTask(steps, range, true, stacks_.get())) {
      runParts(threads, [this](uint32_t k) { work(stacks_.get() + k * stackSize_); });
    }
    if (!full_.load(std::memory_order_relaxed)) return TaskSortOutcome::kSorted;
    return fullInOrder_ ? TaskSortOutcome::kStackFullInOrder : TaskSortOutcome::kStackFull;
  }

 private:
  static constexpr int64_t kLeastOfLeastTask = 8;

  struct Task {
    int64_t left;
    int64_t end;  // exclusive
    Bound lowerKey;
    Bound upperKey;
    int64_t depth;  // stack entries when the quicksort comes to the part, its end's mark among them
  };

  // One thread's share: tasks taken until none is waiting and none is
  // being worked on (a task being worked on may still hand out more).
  void work(StackEntry* stack) {
    Steps steps(sequence_);
    for (;;) {
      Task task;
      if (take(&task)) {
        if (!full_.load(std::memory_order_relaxed)) sortTask(steps, task, false, stack);
        unfinished_.fetch_sub(1, std::memory_order_acq_rel);
        continue;
      }
      if (unfinished_.load(std::memory_order_acquire) == 0) return;
      std::this_thread::yield();
    }
  }

  // Partitions the task's part while it is long. Of the two parts a
  // partition leaves, a short one is sorted at once and the thread carries
  // on with the other; when both are long, the right one is handed out.
  // The whole range (`first`) is taken on the calling thread before any
  // other thread works: it hands out both long parts and returns true, or
  // returns false once it is done without ever splitting so. While the
  // range is the only task and no right part of two or more positions has
  // been sorted before its left part, the steps taken are the very ones
  // the quicksort alone takes, in its order (`inOrder`).
  bool sortTask(Steps& steps, const Task& task, bool first, StackEntry* stack) {
    bool inOrder = first;
    int64_t left = task.left;
    int64_t end = task.end;
    Bound lowerKey = task.lowerKey;
    Bound upperKey = task.upperKey;
    int64_t depth = task.depth;
    while (end - left >= leastTask_) {
      const int64_t place = steps.partition(left, end, lowerKey, upperKey);
      if (depth == capacity_) {
        stackFull(inOrder);
        return false;
      }
      const Bound pivotKey = sequence_.bound(place);
      const bool longLeft = place - left >= leastTask_;
      const int64_t rightCount = end - (place + 1);
      if (longLeft && rightCount >= leastTask_) {
        push(Task{place + 1, end, pivotKey, upperKey, depth});
        if (first) {
          push(Task{left, place, lowerKey, pivotKey, depth + 1});
          return true;
        }
      } else if (longLeft) {
        // A part of fewer than two positions is left as it is.
        if (rightCount >= 2) {
          inOrder = false;
          if (!sortPart(steps, Task{place + 1, end, pivotKey, upperKey, depth}, inOrder, stack)) return false;
        }
      } else {
        if (!sortPart(steps, Task{left, place, lowerKey, pivotKey, depth + 1}, inOrder, stack)) return false;
        left = place + 1;
        lowerKey = pivotKey;
        continue;
      }
      end = place;
      upperKey = pivotKey;
      ++depth;
    }
    sortPart(steps, Task{left, end, lowerKey, upperKey, depth}, inOrder, stack);
    return false;
  }

  // A part sorted here by the ordinary steps, with the stack entries the
  // quicksort has free when it comes to the part.
  bool sortPart(Steps& steps, const Task& part, bool inOrder, StackEntry* stack) {
    if (steps.quickSortPart(part.left, part.end, part.lowerKey, part.upperKey, stack, capacity_ - (part.depth - 1)))
      return true;
    stackFull(inOrder);
    return false;
  }

  // Only the range itself can be in order, and no other task exists then.
  void stackFull(bool inOrder) {
    if (inOrder) fullInOrder_ = true;
    full_.store(true, std::memory_order_relaxed);
  }

  void push(const Task& task) {
    unfinished_.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> held(lock_);
    queue_[tail_] = task;
    tail_ = tail_ + 1 == queueSize_ ? 0 : tail_ + 1;
    waiting_.fetch_add(1, std::memory_order_relaxed);
  }

  // The task waiting longest (the longest of them, as a rule).
  bool take(Task* task) {
    if (waiting_.load(std::memory_order_relaxed) == 0) return false;
    const std::lock_guard<std::mutex> held(lock_);
    if (head_ == tail_) return false;
    *task = queue_[head_];
    head_ = head_ + 1 == queueSize_ ? 0 : head_ + 1;
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    return true;
  }

  Sequence& sequence_;
  const int64_t capacity_;
  const int64_t leastTask_;
  std::unique_ptr<Task[]> queue_;  // a ring of queueSize_ tasks, head_ to tail_
  size_t queueSize_ = 0;
  size_t head_ = 0;
  size_t tail_ = 0;
  std::mutex lock_;
  std::atomic<int64_t> unfinished_{0};  // tasks waiting or being worked on
  std::atomic<int64_t> waiting_{0};
  std::atomic<bool> full_{false};
  bool fullInOrder_ = false;              // written only before the other threads are woken
  std::unique_ptr<StackEntry[]> stacks_;  // stackSize_ entries for each thread
  size_t stackSize_ = 0;
};

}  // namespace kinlex
