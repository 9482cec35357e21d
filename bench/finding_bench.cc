// Finding names in the name browser of the largest name table (65,535
// realistic names from the database generator, in the browser's order):
// one key of a find, F3, the first F2 (which builds the sound-alike index)
// and a later one, and one F4 step. Each find step and each later F2 should
// stay well below one screen refresh (about 33 ms) and the first F2 below
// 50 ms; compare the cases with each other and with BM_DrawNamePage of
// browser_bench, not with a fixed time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dbtools/name_texts.h"
#include "dbtools/prng.h"
#include "editing/change_list.h"
#include "editing/identical_names.h"
#include "editing/name_browser.h"
#include "editing/name_find.h"
#include "editing/name_status.h"
#include "editing/sound_alike_list.h"
#include "editing/sound_alikes.h"
#include "matching/sound_alike_index.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "run/name_entry.h"
#include "store/virtual_array.h"

namespace kinlex::bench {
namespace {

constexpr int32_t kTableNames = 65535;

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The generator's name texts sorted with letter case folded, as the
// browser gets them; use counts skewed as in real files (most names a few
// uses, some hundreds).
struct FindWorld {
  ScratchDir dir;
  RunState state;
  std::vector<std::string> texts;

  FindWorld() {
    headlessConsole();
    releaseAllArrays();
    prepareRunState(state, dir.dataPath());
    dbtools::Prng rng(11);
    texts = dbtools::makeNameTexts(kTableNames, rng);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return lowerAscii(a) < lowerAscii(b); });
    createNameTable(state, kTableNames);
    for (int32_t i = 1; i <= kTableNames; ++i) {
      NameEntry e{};
      setEntryName(e, texts[static_cast<size_t>(i - 1)]);
      const uint32_t roll = rng.below(100);
      e.useCount = static_cast<int32_t>(roll < 60 ? rng.below(4) : roll < 95 ? rng.below(40) : rng.below(900));
      e.oldNumber = static_cast<uint16_t>(i);
      storeNameEntry(state, i, e);
    }
    openChangeList(state);
  }
};

FindWorld& world() {
  static FindWorld w;
  return w;
}

// A browser on the first page, as the browser starts.
NameBrowser firstPage(RunState& state) {
  NameBrowser browser;
  drawNamePage(state, browser);
  return browser;
}

// One key of a find as the browser loop answers it: the find's work, then
// the page (when the highlight left it) or the status line.
void answerKey(RunState& state, NameBrowser& browser, int key) {
  const BrowserAction action = handleNameBrowserKey(state, browser, key);
  if (action == BrowserAction::RedrawPage) {
    drawNamePage(state, browser);
  } else {
    drawNameStatus(state, browser);
  }
}

// "m", "a", "r", then Backspace three times and Esc: seven keys a round,
// most of them moving to another page.
void BM_FindKeys(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = firstPage(state);
  int64_t keys = 0;
  for (auto _ : bench) {
    for (int key : {int{'m'}, int{'a'}, int{'r'}, kKeyBackspace, kKeyBackspace, kKeyBackspace, kKeyEsc}) {
      answerKey(state, browser, key);
      ++keys;
    }
  }
  if (browser.find.active) bench.SkipWithError("the find did not end");
  // Seconds a key.
  bench.counters["perKey"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindKeys)->Unit(benchmark::kMicrosecond);

// F3 through the names that start with "ma".
void BM_FindNext(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser = firstPage(state);
  answerKey(state, browser, 'm');
  answerKey(state, browser, 'a');
  for (auto _ : bench) answerKey(state, browser, kKeyF3);
  if (!browser.find.active || browser.find.noMatch) bench.SkipWithError("F3 found nothing");
}
BENCHMARK(BM_FindNext)->Unit(benchmark::kMicrosecond);

// The name browser opened and left at once (Esc waiting): the time until
// the user sees the first page and the browser answers. Whatever the
// browser prepares before its first key wait is in it.
void BM_OpenNameBrowser(benchmark::State& bench) {
  RunState& state = world().state;
  HeadlessBackend& backend = headlessConsole();
  for (auto _ : bench) {
    backend.pushKey(kKeyEsc);
    runNameBrowser(state);
  }
  if (backend.pendingKeys() != 0) bench.SkipWithError("the browser did not take the Esc");
}
BENCHMARK(BM_OpenNameBrowser)->Unit(benchmark::kMillisecond);

// Every name's fate learnt for the whole table, as the browser's first idle
// slice and every edit learn them (the identical-name search included).
void BM_LearnNameFates(benchmark::State& bench) {
  RunState& state = world().state;
  for (auto _ : bench) {
    NameBrowser browser;
    learnNameFates(state, browser);
    benchmark::DoNotOptimize(browser.fates.rootIndex);
  }
}
BENCHMARK(BM_LearnNameFates)->Unit(benchmark::kMillisecond);

// The search for identical names alone, as the rebuild runs it once more.
void BM_FindIdenticalMerges(benchmark::State& bench) {
  RunState& state = world().state;
  for (auto _ : bench) benchmark::DoNotOptimize(findIdenticalMerges(state).size());
}
BENCHMARK(BM_FindIdenticalMerges)->Unit(benchmark::kMillisecond);

// The search for identical names itself, as the browser's idle time first
// runs it: the answer held is let go before each search. Once on the
// table's texts, once with every text in upper case (the case spellings of
// a name then identical, as a restyling may leave them), so that groups of
// identical texts are walked too.
void BM_FindIdenticalMergesAnew(benchmark::State& bench) {
  FindWorld& w = world();
  RunState& state = w.state;
  auto setTexts = [&](bool upper) {
    for (int32_t i = 1; i <= kTableNames; ++i) {
      NameEntry e{};
      if (fetchElement(state.tableHandle, i, &e) != 0) bench.SkipWithError("an entry could not be read");
      const std::string& text = w.texts[static_cast<size_t>(i - 1)];
      setEntryName(e, upper ? dbtools::upperCased(text) : text);
      storeNameEntry(state, i, e);
    }
  };
  const bool upper = bench.range(0) != 0;
  if (upper) setTexts(true);
  size_t merges = 0;
  for (auto _ : bench) {
    state.identicalNamesMemo.held = false;
    merges = findIdenticalMerges(state).size();
  }
  if (upper) setTexts(false);
  bench.counters["merges"] = static_cast<double>(merges);
}
BENCHMARK(BM_FindIdenticalMergesAnew)->ArgName("upper")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The index of all names alone, as the browser builds it when it starts,
// and the room it holds.
void BM_BuildSoundAlikeIndex(benchmark::State& bench) {
  FindWorld& w = world();
  std::vector<std::string> texts{""};
  texts.insert(texts.end(), w.texts.begin(), w.texts.end());
  size_t held = 0;
  for (auto _ : bench) {
    SoundAlikeIndex index(texts);
    benchmark::DoNotOptimize(index.entryCount());
    held = index.bytesHeld();
  }
  bench.counters["heldMB"] = static_cast<double>(held) / 1e6;
}
BENCHMARK(BM_BuildSoundAlikeIndex)->Unit(benchmark::kMillisecond);

// The index built as the browser builds it in its idle time: slices of
// kSoundAlikeBuildSlice, each ended after the step that reaches its time.
// The longest slice is how long a key pressed meanwhile may wait.
void BM_BuildSoundAlikeIndexInSlices(benchmark::State& bench) {
  FindWorld& w = world();
  double longest = 0;
  int64_t slices = 0;
  for (auto _ : bench) {
    SoundAlikeIndex index(kTableNames, [&](int32_t entry) { return w.texts[static_cast<size_t>(entry - 1)]; });
    bool more = true;
    while (more) {
      const auto start = std::chrono::steady_clock::now();
      more = index.buildFor(kSoundAlikeBuildSlice);
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++slices;
    }
    benchmark::DoNotOptimize(index.entryCount());
  }
  bench.counters["longestSliceMs"] = longest;
  bench.counters["slices"] = benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildSoundAlikeIndexInSlices)->Unit(benchmark::kMillisecond);

// The first F2 of a browser: the index of all names is built, then the
// list of the highlighted name is gathered and drawn.
void BM_FirstSoundAlikeList(benchmark::State& bench) {
  RunState& state = world().state;
  size_t shown = 0;
  for (auto _ : bench) {
    NameBrowser browser;
    browser.highlight.index = kTableNames / 2;
    SoundAlikeList list = makeSoundAlikeList(state, "x", soundAlikesOf(state, browser, browser.highlight.index));
    drawSoundAlikeList(list);
    shown += list.names.size();
  }
  if (shown == 0) bench.SkipWithError("the list was empty");
}
BENCHMARK(BM_FirstSoundAlikeList)->Unit(benchmark::kMillisecond);

// A later F2: the index is there; the list of each of 1000 names in turn.
void BM_SoundAlikeList(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser;
  soundAlikeIndex(state, browser);
  int32_t index = 1;
  size_t shown = 0;
  for (auto _ : bench) {
    index = index % kTableNames + 61;
    SoundAlikeList list = makeSoundAlikeList(state, "x", soundAlikesOf(state, browser, index));
    drawSoundAlikeList(list);
    shown += list.names.size();
  }
  bench.counters["names"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SoundAlikeList)->Unit(benchmark::kMicrosecond);

// One F4: the next likely misspelling after the last one found (the names
// passed are asked once in the browser's life; later rounds reuse it).
void BM_NextMisspelling(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser;
  soundAlikeIndex(state, browser);
  int32_t at = 1;
  int64_t found = 0;
  for (auto _ : bench) {
    at = nextMisspellingAfter(state, browser, at);
    found += at != 0;
  }
  if (found == 0) bench.SkipWithError("no misspelling found");
}
BENCHMARK(BM_NextMisspelling)->Unit(benchmark::kMicrosecond);

// F4 round the whole table once in a fresh browser, as the first F4 on a
// table without a likely misspelling does: every name asked.
void BM_MisspellingsOfWholeTable(benchmark::State& bench) {
  RunState& state = world().state;
  NameBrowser browser;
  soundAlikeIndex(state, browser);
  int64_t count = 0;
  for (auto _ : bench) {
    count = 0;
    for (int32_t index = 1; index <= kTableNames; ++index) count += misspellingAt(state, browser, index).of != 0;
  }
  bench.counters["misspellings"] = static_cast<double>(count);
}
BENCHMARK(BM_MisspellingsOfWholeTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kinlex::bench
