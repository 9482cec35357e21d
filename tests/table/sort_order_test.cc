// The range sort against a literal, step-by-step rendering of its
// algorithm (the quicksort with its stack of part ends and the comb sort it
// falls back to), written here apart from the program's code: on thousands
// of generated tables both must leave every byte of the array the same, so
// equal keys end in the same order. The tables cover all keys equal, a few
// distinct keys, names that differ only in letter case, sorted, reversed
// and organ-pipe orders, partial ranges, and both kinds of key.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/work_threads.h"
#include "run/name_entry.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

using Element = std::array<uint8_t, sizeof(NameEntry)>;

struct Key {
  const char* label;
  uint16_t offset;
  uint16_t length;
  uint16_t type;
  uint16_t exactCase;
  uint16_t descending;
};

// The keys the program sorts the name table on, and others the store
// allows: descending, a key shorter than a word, a key over the whole entry.
constexpr Key kKeys[] = {
    {"name", 0, 16, kKeyText, 0, 0},           {"oldNumber", 20, 4, kKeyInteger, 0, 0},
    {"upperName", 24, 16, kKeyText, 1, 0},     {"nameDescending", 0, 16, kKeyText, 0, 1},
    {"useCountDescending", 16, 4, kKeyInteger, 0, 1}, {"shortText", 1, 5, kKeyText, 0, 0},
    {"wholeEntry", 0, 52, kKeyText, 1, 0},
};

// ---- The algorithm as stated, one step after the other ----
class LiteralSort {
 public:
  LiteralSort(std::vector<Element>& elements, const Key& key) : e_(elements), key_(key) {}

  void sort(int32_t first, int32_t last) {
    const int64_t count = static_cast<int64_t>(e_.size());
    const int64_t lo = first < 0 ? 0 : first;
    const int64_t hi = static_cast<uint32_t>(last) >= count ? count - 1 : last;
    if (hi < lo || lo == hi) return;
    if (hi - lo >= 262144) return combSort(lo, hi);
    const int64_t capacity = std::max<int64_t>(2080, hi - lo) / 4;
    std::vector<int64_t> stack;
    int64_t L = 0, J = 0, n = 0, P = 0, I = 0, M = 0, Q = 0;
    // 1.
    stack.push_back(hi + 1);
    L = lo;
    J = hi + 1;
  step2:
    n = J - L;
    if (n < 3) goto step7;
    // 3.
    P = (L - 1 + J) / 2;
    // 4.
    I = L - 1;
  scanUp:
    I = I + 1;
    if (I == J) goto step5;
    if (!(compare(I, P) > 0)) goto scanUp;
  scanDown:
    J = J - 1;
    if (I == J) goto step5;
    if (!(compare(J, P) < 0)) goto scanDown;
    exchange(I, J);
    goto scanUp;
  step5:
    M = I;
    Q = P < M ? M - 1 : M;
    if (P != M) exchange(Q, P);
    // 6.
    if (static_cast<int64_t>(stack.size()) == capacity) return combSort(lo, hi);
    stack.push_back(Q);
    J = Q;
    goto step2;
  step7:
    if (n == 2 && compare(L, L + 1) > 0) exchange(L, L + 1);
    // 8.
    L = stack.back() + 1;
    stack.pop_back();
    if (stack.empty()) return;
    J = stack.back();
    goto step2;
  }

 private:
  void combSort(int64_t lo, int64_t hi) {
    int64_t gap = hi - lo + 1;
    for (;;) {
      gap = gap * 16 / 21;
      if (gap == 0) gap = 1;
      if (gap == 9 || gap == 10) gap = 11;
      bool exchanged = false;
      for (int64_t i = lo; i + gap <= hi; ++i) {
        if (compare(i, i + gap) > 0) {
          exchange(i, i + gap);
          exchanged = true;
        }
      }
      if (gap <= 1 && !exchanged) return;
    }
  }

  int compare(int64_t a, int64_t b) const {
    if (a == b) return 0;
    const uint8_t* ka = e_[static_cast<size_t>(a)].data() + key_.offset;
    const uint8_t* kb = e_[static_cast<size_t>(b)].data() + key_.offset;
    int order = 0;
    if (key_.type == kKeyInteger) {
      int32_t va = 0;
      int32_t vb = 0;
      std::memcpy(&va, ka, 4);
      std::memcpy(&vb, kb, 4);
      order = va < vb ? -1 : va > vb ? 1 : 0;
    } else {
      for (int i = 0; i < key_.length && order == 0; ++i) {
        uint8_t ca = ka[i];
        uint8_t cb = kb[i];
        if (key_.exactCase == 0 && ca >= 'A' && ca <= 'Z') ca = static_cast<uint8_t>(ca + 32);
        if (key_.exactCase == 0 && cb >= 'A' && cb <= 'Z') cb = static_cast<uint8_t>(cb + 32);
        if (ca != cb) order = ca < cb ? -1 : 1;
      }
    }
    return key_.descending ? -order : order;
  }
  void exchange(int64_t a, int64_t b) { std::swap(e_[static_cast<size_t>(a)], e_[static_cast<size_t>(b)]); }

  std::vector<Element>& e_;
  const Key& key_;
};

// ---- Generated tables ----
enum class Shape { AllEqual, FewDistinct, CaseVariants, Sorted, Reversed, OrganPipe, Random, NearlySorted };
constexpr Shape kShapes[] = {Shape::AllEqual, Shape::FewDistinct, Shape::CaseVariants, Shape::Sorted,
                             Shape::Reversed, Shape::OrganPipe,   Shape::Random,       Shape::NearlySorted};

// Rank r of n as the shape orders it (equal ranks give equal keys).
std::vector<int32_t> ranksFor(Shape shape, int32_t n, std::mt19937& random) {
  std::vector<int32_t> ranks(static_cast<size_t>(n));
  const int32_t distinct = 1 + static_cast<int32_t>(random() % 4);
  for (int32_t i = 0; i < n; ++i) {
    int32_t& r = ranks[static_cast<size_t>(i)];
    switch (shape) {
      case Shape::AllEqual: r = 7; break;
      case Shape::FewDistinct:
      case Shape::CaseVariants: r = static_cast<int32_t>(random() % static_cast<uint32_t>(distinct + 1)); break;
      case Shape::Sorted: r = i / distinct; break;
      case Shape::Reversed: r = (n - i) / distinct; break;
      case Shape::OrganPipe: r = std::min(i, n - 1 - i) / distinct; break;
      case Shape::Random: r = static_cast<int32_t>(random() % static_cast<uint32_t>(n + 1)); break;
      case Shape::NearlySorted: r = i; break;
    }
  }
  if (shape == Shape::NearlySorted) {
    for (int32_t k = 0; k < 1 + n / 20; ++k)
      std::swap(ranks[random() % static_cast<uint32_t>(n)], ranks[random() % static_cast<uint32_t>(n)]);
  }
  return ranks;
}

// A letter-case variant of the text: each letter upper or lower at random.
std::string caseVariant(std::string text, std::mt19937& random) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z' && (random() & 1)) c = static_cast<char>(c - 32);
  }
  return text;
}

// Entry i with rank r: every key field follows the rank (signed integers
// around zero, so negative keys sort below positive ones); the newNumber
// field holds the entry's serial, so the whole array shows the order.
Element makeElement(int32_t rank, int32_t serial, bool caseVariants, std::mt19937& random) {
  static const char* kTexts[] = {"smith", "smyth", "schmidt", "jones", "mac donald", "o'neil", "de la cruz"};
  NameEntry e{};
  std::string text = kTexts[static_cast<size_t>(rank) % 7];
  text += std::to_string(rank / 7);
  if (caseVariants || (random() & 3) == 0) text = caseVariant(text, random);
  setEntryName(e, text);
  e.useCount = rank - 40;
  e.oldNumber = rank * 3 - 100;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::memset(e.upperName, ' ', sizeof e.upperName);
  std::memcpy(e.upperName, upper.data(), std::min(upper.size(), sizeof e.upperName));
  e.leftLink = static_cast<int32_t>(random() % 3);
  e.newNumber = serial;
  Element bytes;
  std::memcpy(bytes.data(), &e, sizeof e);
  return bytes;
}

struct Table {
  std::vector<Element> elements;
  int32_t first = 0;
  int32_t last = 0;
};

Table makeTable(Shape shape, int32_t n, std::mt19937& random) {
  Table table;
  const std::vector<int32_t> ranks = ranksFor(shape, n, random);
  for (int32_t i = 0; i < n; ++i)
    table.elements.push_back(makeElement(ranks[static_cast<size_t>(i)], i + 1, shape == Shape::CaseVariants, random));
  // The whole array, from 1 as the program sorts, a part inside, or bounds
  // outside the array that the range rules bring back into it.
  switch (random() % 5) {
    case 0: table.first = 0; table.last = n - 1; break;
    case 1: table.first = 1; table.last = n - 1; break;
    case 2:
      table.first = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
      table.last = table.first + static_cast<int32_t>(random() % static_cast<uint32_t>(n - table.first));
      break;
    case 3: table.first = -5; table.last = n + 10; break;
    default: table.first = n / 3; table.last = -1; break;  // -1 taken as unsigned: to the end
  }
  return table;
}

// The array sorted by the store, as bytes.
std::vector<Element> storeSorted(const std::vector<Element>& elements, const Key& key, int32_t first, int32_t last) {
  releaseAllArrays();
  ArrayRequest request;
  request.elementSize = sizeof(Element);
  request.elementCount = static_cast<int32_t>(elements.size());
  const Element zero{};
  request.handle = createArray(request, zero.data());
  EXPECT_GT(request.handle, 0);
  for (size_t i = 0; i < elements.size(); ++i) storeElement(request.handle, static_cast<int32_t>(i), elements[i].data());
  request.first = first;
  request.last = last;
  request.keyOffset = key.offset;
  request.keyLength = key.length;
  request.keyType = key.type;
  request.exactCase = key.exactCase;
  request.descending = key.descending;
  EXPECT_EQ(sortRange(request), 0);
  std::vector<Element> result(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) fetchElement(request.handle, static_cast<int32_t>(i), result[i].data());
  releaseAllArrays();
  return result;
}

// Serial numbers of the elements in their order, for a readable failure.
std::vector<int32_t> serials(const std::vector<Element>& elements) {
  std::vector<int32_t> result;
  for (const Element& e : elements) {
    int32_t serial = 0;
    std::memcpy(&serial, e.data() + offsetof(NameEntry, newNumber), 4);
    result.push_back(serial);
  }
  return result;
}

void expectSameAsLiteral(const Table& table, const Key& key) {
  std::vector<Element> expected = table.elements;
  LiteralSort(expected, key).sort(table.first, table.last);
  const std::vector<Element> actual = storeSorted(table.elements, key, table.first, table.last);
  ASSERT_EQ(serials(actual), serials(expected));
  ASSERT_TRUE(actual == expected);
}

// Small and middle-sized tables of one shape on every key: sizes up to
// past the point where the sort's stack of 520 entries fills up.
void everyTableOfTheShape(Shape shape) {
  std::mt19937 random(1000 + static_cast<uint32_t>(shape));
  int tables = 0;
  for (const Key& key : kKeys) {
    SCOPED_TRACE(key.label);
    for (int round = 0; round < 60; ++round) {
      const int32_t n = round < 40 ? 2 + static_cast<int32_t>(random() % 60)
                                   : 60 + static_cast<int32_t>(random() % 1200);
      const Table table = makeTable(shape, n, random);
      SCOPED_TRACE("n=" + std::to_string(n) + " first=" + std::to_string(table.first) +
                   " last=" + std::to_string(table.last));
      expectSameAsLiteral(table, key);
      if (::testing::Test::HasFatalFailure()) return;
      ++tables;
    }
  }
  EXPECT_EQ(tables, 60 * static_cast<int>(std::size(kKeys)));
}

// Large tables where the steps' cost matters: many equal names (the stack
// fills and the comb sort finishes), a few distinct ones, case variants.
void largeTablesOfEqualAndFewKeys() {
  std::mt19937 random(77);
  for (Shape shape : {Shape::AllEqual, Shape::FewDistinct, Shape::CaseVariants, Shape::OrganPipe}) {
    for (const Key& key : {kKeys[0], kKeys[1], kKeys[2]}) {
      SCOPED_TRACE(std::string(key.label) + " shape " + std::to_string(static_cast<int>(shape)));
      Table table = makeTable(shape, 6000, random);
      table.first = 1;
      table.last = 5999;
      expectSameAsLiteral(table, key);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Tables as large as the name table gets: random keys (a third of them
// equal to another) and nearly sorted ones. (Few distinct keys at this size would
// take the literal steps minutes.)
void tablesOfTheLargestSize() {
  std::mt19937 random(65535);
  for (Shape shape : {Shape::Random, Shape::NearlySorted}) {
    SCOPED_TRACE(static_cast<int>(shape));
    Table table = makeTable(shape, 65535, random);
    table.first = 1;
    table.last = 65534;
    expectSameAsLiteral(table, kKeys[0]);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Tables whose partitions fill the stack of 520 entries about where their
// parts become small enough to be finished by their pattern: all keys
// equal (each partition leaves a part one shorter, one entry deeper) and
// two keys, over every size around the point where the last partition
// finds the stack full.
void tablesWhoseStackFillsAmongTheirSmallestParts() {
  std::mt19937 random(91);
  for (Shape shape : {Shape::AllEqual, Shape::FewDistinct}) {
    for (int32_t n = 512; n <= 532; ++n) {
      SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + " n=" + std::to_string(n));
      Table table = makeTable(shape, n, random);
      table.first = 0;
      table.last = n - 1;
      expectSameAsLiteral(table, kKeys[0]);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

class SortOrderTest : public ::testing::TestWithParam<Shape> {
 protected:
  void TearDown() override { releaseAllArrays(); }
};

TEST_P(SortOrderTest, EveryTableEndsAsTheStepsLeaveIt) { everyTableOfTheShape(GetParam()); }

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
  static const char* kNames[] = {"allEqual", "fewDistinct", "caseVariants", "sorted",
                                 "reversed", "organPipe",   "random",       "nearlySorted"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Shapes, SortOrderTest, ::testing::ValuesIn(kShapes), shapeName);

TEST(SortOrderLargeTest, LargeTablesOfEqualAndFewKeys) { largeTablesOfEqualAndFewKeys(); }
TEST(SortOrderLargeTest, TablesOfTheLargestSize) { tablesOfTheLargestSize(); }
TEST(SortOrderLargeTest, TablesWhoseStackFillsAmongTheirSmallestParts) {
  tablesWhoseStackFillsAmongTheirSmallestParts();
}

// The same tables with the range's quicksort shared out among threads:
// from three elements up, with the shortest tasks (many handed out, parts
// of every length among them, the stack found full inside tasks and before
// any is handed out), and for the large tables at the lengths the program
// uses. A full stack sends the range back to the sort on one thread, or to
// the comb sort where the first task left it.
class SortingOnThreads {
 public:
  SortingOnThreads(const SortThreading& settings, uint32_t threads) : before_(setSortThreading(settings)) {
    setWorkThreadLimit(threads);
  }
  ~SortingOnThreads() {
    setSortThreading(before_);
    setWorkThreadLimit(4);
  }
  SortingOnThreads(const SortingOnThreads&) = delete;
  SortingOnThreads& operator=(const SortingOnThreads&) = delete;

 private:
  SortThreading before_;
};

constexpr SortThreading kShortestTasks{3, 8};

std::string threadsName(const ::testing::TestParamInfo<std::tuple<Shape, uint32_t>>& param) {
  return shapeName({std::get<0>(param.param), param.index}) + "_" + std::to_string(std::get<1>(param.param)) +
         "threads";
}

// On one processor the sort never goes to the threads: nothing to test.
bool sortsOnThreads() {
  setWorkThreadLimit(4);
  return workThreadCount() >= 2;
}

class SortOrderOnThreadsTest : public ::testing::TestWithParam<std::tuple<Shape, uint32_t>> {
 protected:
  void SetUp() override {
    if (!sortsOnThreads()) GTEST_SKIP() << "one processor";
  }
  void TearDown() override { releaseAllArrays(); }
};

TEST_P(SortOrderOnThreadsTest, EveryTableEndsAsTheStepsLeaveIt) {
  const SortingOnThreads onThreads(kShortestTasks, std::get<1>(GetParam()));
  everyTableOfTheShape(std::get<0>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SortOrderOnThreadsTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Values(2u, 4u)), threadsName);

TEST(SortOrderOnThreadsLargeTest, LargeTablesOfEqualAndFewKeys) {
  if (!sortsOnThreads()) GTEST_SKIP() << "one processor";
  for (uint32_t threads : {2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const SortingOnThreads onThreads({3, 64}, threads);
    largeTablesOfEqualAndFewKeys();
  }
}

TEST(SortOrderOnThreadsLargeTest, TablesOfTheLargestSize) {
  if (!sortsOnThreads()) GTEST_SKIP() << "one processor";
  for (uint32_t threads : {2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const SortingOnThreads onThreads(SortThreading{}, threads);
    tablesOfTheLargestSize();
  }
}

TEST(SortOrderOnThreadsLargeTest, TablesWhoseStackFillsAmongTheirSmallestParts) {
  if (!sortsOnThreads()) GTEST_SKIP() << "one processor";
  for (uint32_t threads : {2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const SortingOnThreads onThreads(kShortestTasks, threads);
    tablesWhoseStackFillsAmongTheirSmallestParts();
  }
}

// Tables sorted on one thread and on four, at the program's own lengths
// (ranges and tasks around the least that go to the threads, up to the
// largest table), must end byte for byte the same: every shape, both
// kinds of key and a key too long to be kept in two words, whole tables
// and ranges inside them. (The literal steps would take minutes on some.)
void expectSameOnOneThreadAndFour(const Table& table, const Key& key, const SortThreading& settings) {
  std::vector<Element> alone;
  {
    const SortingOnThreads oneThread(settings, 1);
    alone = storeSorted(table.elements, key, table.first, table.last);
  }
  const SortingOnThreads fourThreads(settings, 4);
  const std::vector<Element> shared = storeSorted(table.elements, key, table.first, table.last);
  ASSERT_EQ(serials(shared), serials(alone));
  ASSERT_TRUE(shared == alone);
}

TEST(SortOrderOnThreadsLargeTest, OneThreadAndFourLeaveTheSameBytes) {
  setWorkThreadLimit(4);
  if (workThreadCount() < 2) GTEST_SKIP() << "one processor: nothing to compare";
  std::mt19937 random(404);
  struct Size {
    int32_t n;
    int32_t first;
    int32_t last;
  };
  // Whole tables at the least range and around it, the largest table, and
  // ranges inside a table.
  const Size sizes[] = {{16383, 0, 16382}, {16384, 0, 16383}, {16385, 1, 16384},
                        {65535, 1, 65534}, {65535, 100, 30000}, {40000, 20000, 36384}};
  int tables = 0;
  for (const Shape shape : kShapes) {
    for (const Key& key : {kKeys[0], kKeys[1], kKeys[2], kKeys[6]}) {
      for (const Size& size : sizes) {
        SCOPED_TRACE(std::string(key.label) + " shape " + std::to_string(static_cast<int>(shape)) +
                     " n=" + std::to_string(size.n) + " range " + std::to_string(size.first) + ".." +
                     std::to_string(size.last));
        Table table = makeTable(shape, size.n, random);
        table.first = size.first;
        table.last = size.last;
        expectSameOnOneThreadAndFour(table, key, SortThreading{});
        if (::testing::Test::HasFatalFailure()) return;
        ++tables;
      }
    }
  }
  EXPECT_EQ(tables, static_cast<int>(std::size(kShapes)) * 4 * static_cast<int>(std::size(sizes)));
}

// Tasks around the least length handed out: the range to the threads from
// any length, tables a little shorter and longer than one, two and three
// tasks.
TEST(SortOrderOnThreadsLargeTest, TablesAroundTheLeastTask) {
  setWorkThreadLimit(4);
  if (workThreadCount() < 2) GTEST_SKIP() << "one processor: nothing to compare";
  std::mt19937 random(2048);
  const int64_t least = SortThreading{}.leastTask;
  for (const Shape shape : kShapes) {
    for (const int64_t n : {least - 1, least, least + 1, 2 * least + 1, 2 * least + 2, 3 * least + 3}) {
      SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + " n=" + std::to_string(n));
      Table table = makeTable(shape, static_cast<int32_t>(n), random);
      table.first = 0;
      table.last = static_cast<int32_t>(n - 1);
      expectSameOnOneThreadAndFour(table, kKeys[0], {3, least});
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kinlex
