// sortRange: the steps of store/sort_steps.h carried out on a compact copy
// of the range's keys (store/inline_keys.h for keys of one or two words,
// store/packed_keys.h for longer ones), the elements then moved once into
// the order the exchanges left. When that copy cannot be had, the same
// steps exchange the elements where they lie. When the stack fills up, or
// is not available, or the range is very large, the comb sort finishes the
// range instead. A large range's quicksort is shared out among the work
// threads (store/sort_tasks.h), to the same order.
#include "store/array_sort.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/work_threads.h"
#include "store/array_keys.h"
#include "store/inline_keys.h"
#include "store/packed_keys.h"
#include "store/sort_steps.h"
#include "store/sort_tasks.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

constexpr int64_t kCombSortRange = 262144;  // hi - lo at or above this: comb sort only
constexpr int64_t kMinimumStackBasis = 2080;

SortThreading sortThreading;

int64_t stackCapacity(int64_t lo, int64_t hi) { return std::max(kMinimumStackBasis, hi - lo) / 4; }

// The elements themselves, compared where they lie and exchanged whole.
struct ElementSequence {
  const ArrayView& view;
  const KeyRule& rule;

  // An element is equal to itself without its bytes being read.
  int compare(int64_t a, int64_t b) const {
    if (a == b) return 0;
    return compareKeys(rule, view.element(static_cast<uint32_t>(a)), view.element(static_cast<uint32_t>(b)));
  }
  void exchange(int64_t a, int64_t b) const {
    if (a == b) return;
    uint8_t* pa = view.element(static_cast<uint32_t>(a));
    uint8_t* pb = view.element(static_cast<uint32_t>(b));
    std::swap_ranges(pa, pa + view.elementSize, pb);
  }
  static constexpr bool kBlockScans = false;
  static constexpr bool kTinyParts = false;
  // Keys move with their elements, so none can be named.
  struct Bound {};
  static Bound noBound() { return Bound{}; }
  Bound bound(int64_t) const { return Bound{}; }
  bool sameKey(const Bound&, int64_t) const { return false; }
};

// The quicksort, or the comb sort alone when the range is very large or
// the quicksort already found its stack full (`stackFull`).
template <typename Sequence>
void sortSequence(Sequence& sequence, int64_t lo, int64_t hi, bool stackFull = false) {
  SortSteps<Sequence> steps(sequence);
  if (!stackFull && hi - lo < kCombSortRange) {
    const int64_t capacity = stackCapacity(lo, hi);
    using StackEntry = typename SortSteps<Sequence>::StackEntry;
    std::unique_ptr<StackEntry[]> stack(new (std::nothrow) StackEntry[static_cast<size_t>(capacity)]);
    if (stack && steps.quickSort(lo, hi, stack.get(), capacity)) return;
  }
  steps.combSort(lo, hi);
}

// Whether the stack the quicksort on one thread asks for can be had now.
// When it cannot, that sort comb-sorts the range instead, so the range
// does not go to the threads (which need less): the order stays the one
// thread's, equal keys included, however short memory is.
template <typename Sequence>
bool quickSortStackCanBeHad(int64_t lo, int64_t hi) {
  using StackEntry = typename SortSteps<Sequence>::StackEntry;
  const std::unique_ptr<StackEntry[]> stack(new (std::nothrow) StackEntry[static_cast<size_t>(stackCapacity(lo, hi))]);
  return stack != nullptr;
}

// The steps on a copy of the keys, then the elements moved; false (nothing
// moved) when the copy cannot be had.
template <typename Copy>
bool sortCopied(const ArrayView& view, const KeyRule& rule, int64_t lo, int64_t hi) {
  Copy copy;
  if (!copy.build(view, rule, lo, hi)) return false;
  bool stackFull = false;
  const uint32_t threads = workThreadCount();
  if (threads > 1 && hi - lo + 1 >= sortThreading.leastRange && hi - lo < kCombSortRange &&
      quickSortStackCanBeHad<Copy>(lo, hi)) {
    SortTasks<Copy> tasks(copy, stackCapacity(lo, hi), sortThreading.leastTask);
    const TaskSortOutcome outcome = tasks.sort(lo, hi, threads);
    if (outcome == TaskSortOutcome::kSorted) {
      copy.apply(view);
      return true;
    }
    // The copy as the quicksort alone leaves it when it finds the stack
    // full: the comb sort goes on from there.
    stackFull = outcome == TaskSortOutcome::kStackFullInOrder;
    // Else the comb sort must start from what the quicksort alone had done
    // by then, which the tasks did not keep: the keys are copied again and
    // sorted on this thread (the first copy let go first, so that no more
    // memory is held than for one).
    if (outcome == TaskSortOutcome::kStackFull) {
      copy = Copy();
      if (!copy.build(view, rule, lo, hi)) return false;
    }
  }
  sortSequence(copy, lo, hi, stackFull);
  copy.apply(view);
  return true;
}

}  // namespace

SortThreading setSortThreading(const SortThreading& settings) {
  const SortThreading before = sortThreading;
  sortThreading = settings;
  return before;
}

int16_t sortRange(const ArrayRequest& request) {
  ArrayView view;
  int64_t lo = 0;
  int64_t hi = 0;
  if (const int code = openRange(request, &view, &lo, &hi); code != kArrayOk) return static_cast<int16_t>(code);
  if (lo == hi) return kArrayOk;
  // Every range of two or more elements compares at least once, so a key
  // that cannot be compared fails before anything moves.
  KeyRule rule;
  if (!keyRuleFor(request, view, &rule)) return kArrayBadHandle;

  const uint32_t words = packedKeyWords(rule);
  if (words == 1 && sortCopied<InlineKeys<1>>(view, rule, lo, hi)) return kArrayOk;
  if (words == 2 && sortCopied<InlineKeys<2>>(view, rule, lo, hi)) return kArrayOk;
  if (words > 2 && sortCopied<PackedKeys>(view, rule, lo, hi)) return kArrayOk;
  ElementSequence elements{view, rule};
  sortSequence(elements, lo, hi);
  return kArrayOk;
}

}  // namespace kinlex
