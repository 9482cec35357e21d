// The browsers' screen work on the largest name table (65,535 names): one
// full page of the name browser, one highlight move, and one page of the
// change browser over a change list of a few thousand records. Each should
// be far below a millisecond; compare the cases with each other, not with
// a fixed time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "editing/change_browser.h"
#include "editing/change_list.h"
#include "editing/name_browser.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "run/name_entry.h"
#include "run/progress.h"
#include "store/virtual_array.h"

namespace kinlex::bench {
namespace {

constexpr int32_t kTableNames = 65535;
constexpr int32_t kChangeRecords = 3000;

// Synthetic names in ascending order ("Aaa00001" ...), use counts 0..9 with
// every tenth name marked (negative) as the browser shows them.
struct BrowserWorld {
  ScratchDir dir;
  RunState state;

  BrowserWorld() {
    headlessConsole();
    releaseAllArrays();
    prepareRunState(state, dir.dataPath());
    createNameTable(state, kTableNames);
    for (int32_t i = 1; i <= kTableNames; ++i) {
      NameEntry e{};
      char text[kNameLength + 1];
      std::snprintf(text, sizeof text, "%caa%05d", 'A' + i * 26 / (kTableNames + 1), i);
      setEntryName(e, text);
      e.useCount = i % 10 == 0 ? -(i % 7 + 1) : i % 10;
      e.oldNumber = i;
      storeNameEntry(state, i, e);
    }
    // Change records over the table: every third a deletion.
    openChangeList(state);
    for (int32_t k = 1; k <= kChangeRecords; ++k) {
      const int32_t old = k * 20;
      writeChange(state, k, static_cast<uint16_t>(old), static_cast<uint16_t>(k % 3 == 0 ? 0 : old + 1));
    }
    state.changeCount = kChangeRecords;
  }
};

BrowserWorld& world() {
  static BrowserWorld w;
  return w;
}

// A page in the middle of the table, the way PageDown reaches it.
NameBrowser middlePage() {
  NameBrowser browser;
  browser.pageFirst = kTableNames / 2;
  return browser;
}

void BM_DrawNamePage(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = middlePage();
  for (auto _ : bench) {
    browser.pageFirst = kTableNames / 2;
    drawNamePage(state, browser);
    benchmark::DoNotOptimize(screenBuffer());
  }
  if (browser.lastShown != browser.pageFirst + kCellsPerPage - 1) bench.SkipWithError("the page was not full");
}
BENCHMARK(BM_DrawNamePage)->Unit(benchmark::kMicrosecond);

// The same with the screen handed to the backend, as the browser does
// before it waits for the next key.
void BM_DrawNamePageAndPresent(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = middlePage();
  for (auto _ : bench) {
    browser.pageFirst = kTableNames / 2;
    drawNamePage(state, browser);
    presentScreen();
  }
}
BENCHMARK(BM_DrawNamePageAndPresent)->Unit(benchmark::kMicrosecond);

// The last page, which stops at the end of the table.
void BM_DrawLastNamePage(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser;
  for (auto _ : bench) {
    browser.pageFirst = kTableNames - (kCellsPerPage - 1);
    drawNamePage(state, browser);
    benchmark::DoNotOptimize(screenBuffer());
  }
}
BENCHMARK(BM_DrawLastNamePage)->Unit(benchmark::kMicrosecond);

// One arrow move: Down and Up in turn, so the highlight stays on the page;
// each move repaints the two cells.
void BM_MoveHighlight(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = middlePage();
  drawNamePage(state, browser);
  moveHighlight(state, browser, kKeyRight);
  moveHighlight(state, browser, kKeyDown);
  bool down = true;
  for (auto _ : bench) {
    moveHighlight(state, browser, down ? kKeyDown : kKeyUp);
    down = !down;
    benchmark::DoNotOptimize(screenBuffer());
  }
  if (browser.highlight.index < browser.pageFirst || browser.highlight.index > browser.lastShown)
    bench.SkipWithError("the highlight left the page");
}
BENCHMARK(BM_MoveHighlight)->Unit(benchmark::kMicrosecond);

void BM_RedrawHighlight(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = middlePage();
  drawNamePage(state, browser);
  moveHighlight(state, browser, kKeyDown);
  for (auto _ : bench) {
    redrawHighlight(state, browser);
    benchmark::DoNotOptimize(screenBuffer());
  }
}
BENCHMARK(BM_RedrawHighlight)->Unit(benchmark::kMicrosecond);

// PageDown through the whole table: 820 page draws.
void BM_PageThroughTable(benchmark::State& bench) {
  RunState& state = world().state;
  int64_t pages = 0;
  for (auto _ : bench) {
    NameBrowser browser;
    drawNamePage(state, browser);
    ++pages;
    while (handleNameBrowserKey(state, browser, kKeyPageDown) == BrowserAction::RedrawPage) {
      drawNamePage(state, browser);
      ++pages;
    }
    if (browser.lastShown != state.nameCount) {
      bench.SkipWithError("PageDown did not reach the end of the table");
      break;
    }
  }
  bench.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageThroughTable)->Unit(benchmark::kMillisecond);

// One page of the change browser: 20 change records read from CHANGES.LST
// and their names fetched from the table.
void BM_DrawChangePage(benchmark::State& bench) {
  RunState& state = world().state;
  ChangeBrowser browser;
  for (auto _ : bench) {
    browser.pageFirst = kChangeRecords / 2;
    drawChangePage(state, browser);
    benchmark::DoNotOptimize(screenBuffer());
  }
  if (browser.lastShown != kChangeRecords / 2 + kChangeRows - 1) bench.SkipWithError("the change page was not full");
}
BENCHMARK(BM_DrawChangePage)->Unit(benchmark::kMicrosecond);

void BM_MoveChangeHighlight(benchmark::State& bench) {
  RunState& state = world().state;
  ChangeBrowser browser;
  browser.pageFirst = kChangeRecords / 2;
  drawChangePage(state, browser);
  browser.previousHighlight = browser.highlight;
  browser.highlight = {2, browser.pageFirst + 1};
  for (auto _ : bench) {
    std::swap(browser.previousHighlight, browser.highlight);
    redrawChangeHighlight(state, browser);
    benchmark::DoNotOptimize(screenBuffer());
  }
}
BENCHMARK(BM_MoveChangeHighlight)->Unit(benchmark::kMicrosecond);

// The progress display as a long phase drives it: the ruler, then one
// step for each of 65,535 records (the screen shown when a step changes
// what it shows, at most once an interval, and at the last step). The time
// over 65,535 is one step's; a run takes about 300,000 steps at the
// largest size.
void BM_ProgressSteps(benchmark::State& bench) {
  headlessConsole();
  constexpr int32_t kRecords = 65535;
  for (auto _ : bench) {
    startProgress();
    for (int32_t i = 1; i <= kRecords; ++i) showProgress(i, kRecords);
  }
  bench.SetItemsProcessed(bench.iterations() * kRecords);
}
BENCHMARK(BM_ProgressSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kinlex::bench
