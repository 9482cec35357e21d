#include "store/sort_tasks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/work_threads.h"

namespace kinlex {
namespace {

// Keys with a serial beside them, so that the order of equal keys shows.
struct Item {
  int key;
  int serial;
  bool operator==(const Item&) const = default;
};

struct ItemSequence {
  std::vector<Item>& items;

  int compare(int64_t a, int64_t b) const {
    const int ka = items[static_cast<size_t>(a)].key;
    const int kb = items[static_cast<size_t>(b)].key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
  }
  void exchange(int64_t a, int64_t b) { std::swap(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]); }
  struct Bound {
    bool known;
    int key;
  };
  static Bound noBound() { return Bound{false, 0}; }
  Bound bound(int64_t at) const { return Bound{true, items[static_cast<size_t>(at)].key}; }
  bool sameKey(const Bound& b, int64_t at) const { return b.known && b.key == items[static_cast<size_t>(at)].key; }
  static constexpr bool kBlockScans = false;
  static constexpr bool kTinyParts = false;
};

enum class Shape { Random, AllEqual, FewDistinct, Sorted, Reversed, OrganPipe, EqualRuns };

std::vector<Item> makeItems(Shape shape, int n, std::mt19937& random) {
  std::vector<Item> items;
  for (int i = 0; i < n; ++i) {
    int key = 0;
    switch (shape) {
      case Shape::Random: key = static_cast<int>(random() % 1000); break;
      case Shape::AllEqual: key = 7; break;
      case Shape::FewDistinct: key = static_cast<int>(random() % 3); break;
      case Shape::Sorted: key = i; break;
      case Shape::Reversed: key = n - i; break;
      case Shape::OrganPipe: key = i < n / 2 ? i : n - i; break;
      case Shape::EqualRuns: key = i / 40; break;
    }
    items.push_back(Item{key, i});
  }
  return items;
}

class SortTasksTest : public ::testing::Test {
 protected:
  void TearDown() override { setWorkThreadLimit(4); }
};

// The tasks report a full stack exactly when the quicksort on one thread
// finds its stack full, and otherwise leave the very order it leaves; when
// they say the keys are in the quicksort's own state at that moment, they
// are. Over small stacks, so that the stack fills at every depth, inside
// the tasks and before any is handed out, with tasks of every length, on
// one thread and on four.
TEST_F(SortTasksTest, OutcomeAndOrderAreThoseOfTheQuicksortAlone) {
  std::mt19937 random(2026);
  int full = 0;
  int fullInOrder = 0;
  int fullElsewhere = 0;
  int whole = 0;
  const Shape shapes[] = {Shape::Random,   Shape::AllEqual,  Shape::FewDistinct, Shape::Sorted,
                          Shape::Reversed, Shape::OrganPipe, Shape::EqualRuns};
  for (const Shape shape : shapes) {
    for (int round = 0; round < 200; ++round) {
      const int n = 3 + static_cast<int>(random() % 600);
      const int64_t capacity = round % 4 == 0 ? 600 : 1 + static_cast<int64_t>(random() % 60);
      const std::vector<Item> original = makeItems(shape, n, random);
      const int64_t lo = static_cast<int64_t>(random() % 3) % n;
      const int64_t hi = n - 1 - static_cast<int64_t>(random() % 2) % (n - lo);

      std::vector<Item> alone = original;
      ItemSequence aloneSequence{alone};
      std::vector<SortStackEntry<ItemSequence::Bound>> stack(static_cast<size_t>(capacity));
      const bool aloneSorted = SortSteps<ItemSequence>(aloneSequence).quickSort(lo, hi, stack.data(), capacity);
      (aloneSorted ? whole : full) += 1;

      for (const uint32_t threads : {1u, 4u}) {
        setWorkThreadLimit(threads);
        for (const int64_t leastTask : {8, 16, 64}) {
          SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + " n=" + std::to_string(n) + " lo=" +
                       std::to_string(lo) + " hi=" + std::to_string(hi) + " capacity=" + std::to_string(capacity) +
                       " threads=" + std::to_string(threads) + " least task=" + std::to_string(leastTask));
          std::vector<Item> inTasks = original;
          ItemSequence tasksSequence{inTasks};
          const TaskSortOutcome outcome =
              SortTasks<ItemSequence>(tasksSequence, capacity, leastTask).sort(lo, hi, threads);
          if (aloneSorted) {
            ASSERT_EQ(outcome, TaskSortOutcome::kSorted);
            ASSERT_EQ(inTasks, alone);
          } else if (outcome == TaskSortOutcome::kStackFullInOrder) {
            ++fullInOrder;
            ASSERT_EQ(inTasks, alone);
          } else {
            ++fullElsewhere;
            ASSERT_EQ(outcome, TaskSortOutcome::kStackFull);
          }
        }
      }
    }
  }
  // Every end of the contract was reached.
  EXPECT_GT(whole, 100);
  EXPECT_GT(full, 100);
  EXPECT_GT(fullInOrder, 100);
  EXPECT_GT(fullElsewhere, 100);
}

// Tasks handed out many at a time: a long range of distinct keys on four
// threads with the shortest tasks, many times, ends as on one thread
// every time.
TEST_F(SortTasksTest, ManyTasksOnFourThreadsEndAsOnOne) {
  std::mt19937 random(7);
  for (const Shape shape : {Shape::Random, Shape::EqualRuns, Shape::OrganPipe}) {
    const std::vector<Item> original = makeItems(shape, 20000, random);
    std::vector<Item> alone = original;
    ItemSequence aloneSequence{alone};
    const int64_t capacity = 20000;
    std::vector<SortStackEntry<ItemSequence::Bound>> stack(static_cast<size_t>(capacity));
    ASSERT_TRUE(SortSteps<ItemSequence>(aloneSequence).quickSort(0, 19999, stack.data(), capacity));
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + " round " + std::to_string(round));
      std::vector<Item> inTasks = original;
      ItemSequence tasksSequence{inTasks};
      ASSERT_EQ(SortTasks<ItemSequence>(tasksSequence, capacity, 8).sort(0, 19999, 4), TaskSortOutcome::kSorted);
      ASSERT_EQ(inTasks, alone);
    }
  }
}

}  // namespace
}  // namespace kinlex
