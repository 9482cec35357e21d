// Sorting the name table by name (folded case, as the alphabetizing phase
// does) for tables of different sizes and orders: random, already sorted,
// reversed, only a few distinct names, and every name the same. The fitted
// complexity shows how each order grows with the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "bench_support.h"
#include "run/name_entry.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"

namespace kinlex::bench {
namespace {

enum Order : int64_t { kRandom, kSorted, kReversed, kFewDistinct, kAllEqual };

// The name for rank r ("N000042"): distinct ranks sort in rank order, and
// byte order and folded order agree.
void setRankedName(NameEntry& e, int64_t rank) {
  char text[kNameLength + 1];
  std::snprintf(text, sizeof text, "N%06lld", static_cast<long long>(rank));
  setEntryName(e, text);
}

std::vector<int64_t> ranksFor(Order order, int64_t n) {
  std::vector<int64_t> ranks(static_cast<size_t>(n));
  std::iota(ranks.begin(), ranks.end(), 0);
  switch (order) {
    case kRandom: {
      std::mt19937_64 rng(1);
      std::shuffle(ranks.begin(), ranks.end(), rng);
      break;
    }
    case kSorted:
      break;
    case kReversed:
      std::reverse(ranks.begin(), ranks.end());
      break;
    case kFewDistinct: {
      std::mt19937_64 rng(1);
      for (int64_t& r : ranks) r = static_cast<int64_t>(rng() % 16);
      break;
    }
    case kAllEqual:
      std::fill(ranks.begin(), ranks.end(), 7);
      break;
  }
  return ranks;
}

void BM_SortNames(benchmark::State& bench) {
  const Order order = static_cast<Order>(bench.range(0));
  const int64_t n = bench.range(1);
  const std::vector<int64_t> ranks = ranksFor(order, n);
  std::vector<NameEntry> entries(static_cast<size_t>(n) + 1);
  for (int64_t i = 1; i <= n; ++i) {
    entries[static_cast<size_t>(i)] = NameEntry{};
    setRankedName(entries[static_cast<size_t>(i)], ranks[static_cast<size_t>(i - 1)]);
  }

  releaseAllArrays();
  ArrayRequest request;
  request.elementSize = sizeof(NameEntry);
  request.elementCount = static_cast<int32_t>(n + 1);
  const NameEntry zero{};
  request.handle = createArray(request, &zero);
  if (request.handle <= 0) {
    bench.SkipWithError("createArray failed");
    return;
  }
  request.first = 1;
  request.last = static_cast<int32_t>(n);
  request.keyOffset = 0;
  request.keyLength = kNameLength;
  request.keyType = kKeyText;
  request.exactCase = 0;

  for (auto _ : bench) {
    bench.PauseTiming();
    for (int64_t i = 1; i <= n; ++i) storeElement(request.handle, static_cast<int32_t>(i), &entries[static_cast<size_t>(i)]);
    bench.ResumeTiming();
    if (sortRange(request) != 0) {
      bench.SkipWithError("sortRange failed");
      break;
    }
  }
  // The result must be in order, or the timing means nothing.
  NameEntry previous{};
  NameEntry current{};
  fetchElement(request.handle, 1, &previous);
  for (int64_t i = 2; i <= n; ++i) {
    fetchElement(request.handle, static_cast<int32_t>(i), &current);
    if (std::memcmp(previous.name, current.name, kNameLength) > 0) {
      bench.SkipWithError("the sorted table is out of order");
      break;
    }
    previous = current;
  }
  bench.SetComplexityN(n);
  releaseAllArrays();
}

void sizes(benchmark::internal::Benchmark* b, Order order) {
  for (int64_t n : {4096, 8192, 16384, 32768, 65535}) b->Args({order, n});
  b->Complexity()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SortNames)->Name("BM_SortNames/random")->Apply([](auto* b) { sizes(b, kRandom); });
BENCHMARK(BM_SortNames)->Name("BM_SortNames/sorted")->Apply([](auto* b) { sizes(b, kSorted); });
BENCHMARK(BM_SortNames)->Name("BM_SortNames/reversed")->Apply([](auto* b) { sizes(b, kReversed); });
BENCHMARK(BM_SortNames)->Name("BM_SortNames/fewDistinct")->Apply([](auto* b) { sizes(b, kFewDistinct); });
BENCHMARK(BM_SortNames)->Name("BM_SortNames/allEqual")->Apply([](auto* b) { sizes(b, kAllEqual); });

}  // namespace
}  // namespace kinlex::bench
