// The whole headless run from loading the names to the replaced database
// files, on a generated database of the largest size (65,535 names,
// 65,535 individuals, 32,767 marriages) in a directory on the real disk,
// with no edits, with a few thousand replacements and deletions, and with
// those and a dictionary of a few thousand spellings. Beside it, the time
// to copy the same three files and force them to disk, so that the ratio
// pipeline / copy can be read from one run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless_pipeline.h"
#include "dbtools/check_report.h"
#include "dbtools/generator.h"
#include "dbtools/integrity_check.h"
#include "database/validation.h"
#include "editing/dictionary.h"
#include "layout/formats.h"
#include "platform/background_work.h"
#include "platform/file_fingerprint.h"
#include "platform/freed_memory.h"
#include "platform/work_threads.h"
#include "table/name_loading.h"

namespace kinlex::bench {
namespace {

constexpr int32_t kNames = 65535;
constexpr int32_t kIndividuals = 65535;
constexpr int32_t kMarriages = 32767;

struct PipelineWorld {
  ScratchDir dir;
  dbtools::DatabaseFiles database;
  int32_t names;

  explicit PipelineWorld(int32_t nameCount = kNames, int32_t individuals = kIndividuals,
                         int32_t marriages = kMarriages, uint64_t seed = 1)
      : names(nameCount) {
    headlessConsole();
    dbtools::GeneratorSettings settings;
    settings.nameCount = nameCount;
    settings.individualCount = individuals;
    settings.marriageCount = marriages;
    settings.seed = seed;
    if (dbtools::generateDatabase(settings, database) != 0) {
      std::fprintf(stderr, "benchmark stopped: %s\n", dbtools::settingsProblem(settings).c_str());
      std::exit(3);
    }
  }

  // A dictionary of `lines` hand-made spellings: names taken evenly over
  // the name file, each with its letter case turned around.
  std::string dictionaryText(int32_t lines) const {
    std::string text;
    const int32_t step = names / lines;
    for (int32_t k = 0; k < lines; ++k) {
      const size_t record = static_cast<size_t>(1 + k * step);  // after the header
      std::string name = nameRecordText(database.names.data() + record * kNameRecordLength);
      for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
          c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c - 'A' + 'a');
        }
      }
      text += name + "\r\n";
    }
    return text;
  }

  // The directory holds the original three files (and the dictionary when
  // there is one) and nothing else, all on the disk.
  void restore(int32_t dictionaryLines = 0) const {
    dir.empty();
    if (dictionaryLines > 0) {
      const std::string text = dictionaryText(dictionaryLines);
      writeWholeFile(dir.file(kDictionaryFile), text.data(), text.size());
    }
    writeWholeFile(dir.file(kNameFile), database.names.data(), database.names.size());
    writeWholeFile(dir.file(kIndividualFile), database.individuals.data(), database.individuals.size());
    writeWholeFile(dir.file(kMarriageFile), database.marriages.data(), database.marriages.size());
    if (hostFiles().syncDirectory(dir.dataPath()) != 0) fileFailure(hostFiles());
  }
};

PipelineWorld& world() {
  static PipelineWorld w;
  return w;
}

// Set up as the program sets itself up at its start, before anything is
// allocated: its heap settings (which the whole runs are timed with, and
// without which the heap's thresholds rise by themselves in a long
// process), its work threads, the background and the file-work threads.
const bool setUpAsTheProgram = [] {
  configureHeap();
  startWorkThreads();
  startBackgroundThread();
  startFileWorkThread();
  return true;
}();

// Time spent in each phase, summed over the runs, for the breakdown.
struct PhaseClock {
  std::map<std::string, double> seconds;
  template <typename Fn>
  void time(const char* phase, Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    seconds[phase] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// The phases back to back, or each timed on the clock.
void runPipeline(RunState& state, int32_t edits, PhaseClock* clock = nullptr) {
  runPhases(state, edits, [clock](const char* name, auto&& fn) {
    if (clock) {
      clock->time(name, fn);
    } else {
      fn();
    }
  });
}

// The process's resident memory from /proc/self/status ("VmHWM" peak,
// "VmRSS" now) in MiB; 0 when it cannot be read.
double residentMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0;
}

// Starts a new peak: freed heap memory goes back to the system first, then
// the kernel sets VmHWM back to the present VmRSS.
void resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// How many lines of the dictionary stand, as spelt there, in the rebuilt
// name file (names nothing uses are dropped, so not all of them).
int32_t dictionarySpellingsKept(const PipelineWorld& w, int32_t lines) {
  const std::vector<uint8_t> names = readWholeFile(w.dir.file(kNameFile));
  std::set<std::string> texts;
  for (size_t at = kNameRecordLength; at + kNameRecordLength <= names.size(); at += kNameRecordLength)
    texts.insert(nameRecordText(names.data() + at));
  int32_t kept = 0;
  std::istringstream dictionary(w.dictionaryText(lines));
  std::string line;
  while (std::getline(dictionary, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    kept += texts.count(line) ? 1 : 0;
  }
  return kept;
}

bool databaseSound(const std::string& directory) {
  dbtools::CheckReport report;
  const int status = dbtools::checkDatabase(directory, report);
  if (status != 0) dbtools::printReport(report, directory, stderr);
  return status == 0;
}

void BM_Pipeline(benchmark::State& bench) {
  const int32_t edits = static_cast<int32_t>(bench.range(0));
  const int32_t dictionaryLines = static_cast<int32_t>(bench.range(1));
  PipelineWorld& w = world();
  RunState state;
  bool checked = false;
  int32_t dictionaryKept = 0;
  double before = 0;
  double peak = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    w.restore(dictionaryLines);
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    resetPeakMemory();
    before = residentMiB("VmRSS");
    bench.ResumeTiming();

    runPipeline(state, edits);

    bench.PauseTiming();
    peak = std::max(peak, residentMiB("VmHWM"));
    if (!checked) {
      checked = true;
      // A timing of a run that damaged the database means nothing.
      if (!databaseSound(w.dir.path())) {
        std::fprintf(stderr, "benchmark stopped: the rebuilt database is not sound\n");
        std::exit(3);
      }
      if (edits > 0 && state.changeCount == 0) {
        std::fprintf(stderr, "benchmark stopped: the scripted edits made no change\n");
        std::exit(3);
      }
      if (dictionaryLines > 0) {
        dictionaryKept = dictionarySpellingsKept(w, dictionaryLines);
        if (dictionaryKept == 0) {
          std::fprintf(stderr, "benchmark stopped: no dictionary spelling reached the name file\n");
          std::exit(3);
        }
      }
    }
    bench.ResumeTiming();
  }
  bench.counters["changes"] = state.changeCount;
  bench.counters["namesKept"] = state.keptNameCount;
  bench.counters["replaced"] = state.summary.replaced;
  bench.counters["deleted"] = state.summary.deleted;
  bench.counters["dropped"] = state.summary.droppedUnused;
  if (dictionaryLines > 0) bench.counters["spellingsKept"] = dictionaryKept;
  // Resident memory when a run starts (the generated database is held in
  // memory by the benchmark) and at its peak.
  bench.counters["rssStartMiB"] = before;
  bench.counters["rssPeakMiB"] = peak;
  releaseAllArrays();
}
BENCHMARK(BM_Pipeline)
    ->ArgNames({"edits", "dictionary"})
    ->Args({0, 0})
    ->Args({3000, 0})
    ->Args({3000, 6553})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Where the time of one run goes: each phase's wall time in ms per run.
void BM_PipelinePhases(benchmark::State& bench) {
  const int32_t edits = static_cast<int32_t>(bench.range(0));
  const int32_t dictionaryLines = static_cast<int32_t>(bench.range(1));
  PipelineWorld& w = world();
  RunState state;
  PhaseClock clock;
  for (auto _ : bench) {
    bench.PauseTiming();
    w.restore(dictionaryLines);
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    bench.ResumeTiming();
    runPipeline(state, edits, &clock);
  }
  for (const auto& [phase, seconds] : clock.seconds)
    bench.counters[phase] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
  releaseAllArrays();
}
BENCHMARK(BM_PipelinePhases)
    ->ArgNames({"edits", "dictionary"})
    ->Args({3000, 6553})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The phases up to the name browser alone (loading, counting,
// alphabetizing, the dictionary), over and over on the same files, with
// their share of the time: for profiling them apart from the rebuild.
void BM_LoadPhases(benchmark::State& bench) {
  PipelineWorld& w = world();
  w.restore(6553);
  RunState state;
  PhaseClock clock;
  for (auto _ : bench) {
    bench.PauseTiming();
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    bench.ResumeTiming();
    auto timed = [&clock](const char* name, auto&& fn) { clock.time(name, fn); };
    timed("01_checkDatabaseFiles", [&] { checkDatabaseFiles(state); });
    timed("02_loadNames", [&] { loadNames(state); });
    timed("03_readRecordCounts", [&] { readRecordCounts(state); });
    timed("04_countAndAlphabetizeNames", [&] { countAndAlphabetizeNames(state); });
    timed("05_applyDictionary", [&] { applyDictionary(state); });
  }
  for (const auto& [phase, seconds] : clock.seconds)
    bench.counters[phase] = benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
  releaseAllArrays();
}
BENCHMARK(BM_LoadPhases)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: read the three original files and write them as new files
// forced to disk, through the same file layer.
void BM_CopyDatabaseFiles(benchmark::State& bench) {
  PipelineWorld& w = world();
  w.restore();
  ScratchDir copies;
  const char* names[] = {kNameFile, kIndividualFile, kMarriageFile};
  int64_t bytes = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    copies.empty();
    bench.ResumeTiming();
    for (const char* name : names) {
      const std::vector<uint8_t> content = readWholeFile(w.dir.file(name));
      writeWholeFile(copies.file(name), content.data(), content.size());
      bytes += static_cast<int64_t>(content.size());
    }
  }
  bench.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CopyDatabaseFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// One of the run's three looks at the database files (takeFileFingerprint
// of each: every byte read and checksummed) against reading the same
// files through the file layer in the same 128 KiB pieces without the
// checksum, in turn in every iteration: "ratio" is the look's time over
// the plain read's, the checksum's share. With "cold" 1 the processor's
// caches are filled with other memory before each, as the phases between
// the looks leave them.
void BM_FingerprintLooks(benchmark::State& bench) {
  const bool cold = bench.range(0) != 0;
  PipelineWorld& w = world();
  w.restore();
  FileSystem& fs = hostFiles();
  std::vector<unsigned char> other(cold ? 64u << 20 : 0);
  std::vector<unsigned char> piece(1 << 17);
  auto evict = [&] {
    for (size_t at = 0; at < other.size(); at += 64) other[at] = static_cast<unsigned char>(other[at] + 1);
    benchmark::DoNotOptimize(other.data());
  };
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double looks = 0;
  double reads = 0;
  for (auto _ : bench) {
    evict();
    auto start = std::chrono::steady_clock::now();
    for (const char* name : {kNameFile, kIndividualFile, kMarriageFile}) {
      FileFingerprint fingerprint;
      if (takeFileFingerprint(fs, w.dir.file(name), &fingerprint) != 0) fileFailure(fs);
      benchmark::DoNotOptimize(fingerprint.checksum);
    }
    const double look = since(start);
    evict();
    start = std::chrono::steady_clock::now();
    for (const char* name : {kNameFile, kIndividualFile, kMarriageFile}) {
      std::unique_ptr<FileHandle> file = fs.open(w.dir.file(name), OpenMode::Read);
      if (!file) fileFailure(fs);
      for (uint64_t offset = 0;;) {
        size_t got = 0;
        if (file->readAt(offset, piece.data(), piece.size(), &got) != 0) fileFailure(fs);
        offset += got;
        if (got < piece.size()) break;
      }
      if (file->close() != 0) fileFailure(fs);
    }
    reads += since(start);
    looks += look;
    bench.SetIterationTime(look);
  }
  bench.counters["readMs"] = benchmark::Counter(reads * 1000.0, benchmark::Counter::kAvgIterations);
  bench.counters["ratio"] = reads > 0 ? looks / reads : 0;
}
BENCHMARK(BM_FingerprintLooks)
    ->ArgNames({"cold"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);


// ---- Ratios within one run ----

// Copies the three original files of `from` into `to` (emptied first),
// each forced to disk: the floor a rebuild is measured against. Through one
// buffer of 1 MiB kept from copy to copy, as a copying program would (and
// as `headless_run --copy` does): the floor is charged for moving the bytes,
// not for fresh memory to hold a whole file, which the program's heap
// settings (below) would map anew for each file.
double copySeconds(const PipelineWorld& from, const ScratchDir& to) {
  static std::vector<uint8_t> buffer(size_t{1} << 20, 1);
  FileSystem& fs = hostFiles();
  to.empty();
  const auto start = std::chrono::steady_clock::now();
  for (const char* name : {kNameFile, kIndividualFile, kMarriageFile}) {
    std::unique_ptr<FileHandle> in = fs.open(from.dir.file(name), OpenMode::Read);
    std::unique_ptr<FileHandle> out = fs.open(to.file(name), OpenMode::Truncate);
    if (!in || !out) fileFailure(fs);
    for (uint64_t at = 0;;) {
      size_t got = 0;
      if (in->readAt(at, buffer.data(), buffer.size(), &got) != 0) fileFailure(fs);
      if (got > 0 && out->writeAt(at, buffer.data(), got) != 0) fileFailure(fs);
      at += got;
      if (got < buffer.size()) break;
    }
    if (out->sync() != 0 || out->close() != 0 || in->close() != 0) fileFailure(fs);
  }
  if (fs.syncDirectory(to.dataPath()) != 0) fileFailure(fs);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole headless run against the copy of its three files, in turn in
// every iteration: "ratio" is the run's time over the copy's (sums over the
// iterations), the figure the targets are stated in.
void BM_PipelineAgainstCopy(benchmark::State& bench) {
  const int32_t edits = static_cast<int32_t>(bench.range(0));
  PipelineWorld& w = world();
  ScratchDir copies;
  RunState state;
  double runs = 0;
  double copied = 0;
  for (auto _ : bench) {
    w.restore();
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    const auto start = std::chrono::steady_clock::now();
    runPipeline(state, edits);
    const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double copy = copySeconds(w, copies);
    bench.SetIterationTime(run);
    runs += run;
    copied += copy;
  }
  bench.counters["copyMs"] = benchmark::Counter(copied * 1000.0, benchmark::Counter::kAvgIterations);
  bench.counters["ratio"] = copied > 0 ? runs / copied : 0;
  releaseAllArrays();
}
BENCHMARK(BM_PipelineAgainstCopy)
    ->ArgNames({"edits"})
    ->Arg(0)
    ->Arg(3000)
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Growth: the whole headless run without edits on databases of n names
// (as many individuals, half as many marriages), in microseconds per name.
void BM_PipelinePerName(benchmark::State& bench) {
  const int32_t names = static_cast<int32_t>(bench.range(0));
  static std::map<int32_t, std::unique_ptr<PipelineWorld>> worlds;
  auto& slot = worlds[names];
  if (!slot) slot = std::make_unique<PipelineWorld>(names, names, names / 2, 4);
  PipelineWorld& w = *slot;
  RunState state;
  double seconds = 0;
  for (auto _ : bench) {
    w.restore();
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    const auto start = std::chrono::steady_clock::now();
    runPipeline(state, 0);
    const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.SetIterationTime(run);
    seconds += run;
  }
  bench.counters["usPerName"] =
      benchmark::Counter(seconds * 1e6 / names, benchmark::Counter::kAvgIterations);
  releaseAllArrays();
}
BENCHMARK(BM_PipelinePerName)
    ->ArgNames({"names"})
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(30000)
    ->Arg(65535)
    ->MinTime(1.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A name file of 32,000 records all "Smith" (as a tool that does not merge
// equal names could leave it) against one of 32,000 ordinary names, loaded
// in turn: "ratio" is the Smith file's loading time over the other's.
void BM_LoadSmithAgainstOrdinary(benchmark::State& bench) {
  constexpr int32_t kCount = 32000;
  static PipelineWorld ordinary(kCount, kCount, kCount / 2, 5);
  static PipelineWorld smith(kCount, kCount, kCount / 2, 5);
  static const bool allSmith = [] {
    std::string text = "Smith";
    text.resize(17, ' ');
    // Every name after the root name.
    for (size_t at = 2 * kNameRecordLength; at + kNameRecordLength <= smith.database.names.size();
         at += kNameRecordLength)
      std::memcpy(smith.database.names.data() + at + 2, text.data(), text.size());
    return true;
  }();
  (void)allSmith;
  RunState state;
  double ordinarySeconds = 0;
  double smithSeconds = 0;
  auto load = [&state](PipelineWorld& w) {
    w.restore();
    releaseAllArrays();
    prepareRunState(state, w.dir.dataPath());
    const auto start = std::chrono::steady_clock::now();
    checkDatabaseFiles(state);
    loadNames(state);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : bench) {
    const double s = load(smith);
    ordinarySeconds += load(ordinary);
    smithSeconds += s;
    bench.SetIterationTime(s);
  }
  bench.counters["ordinaryMs"] = benchmark::Counter(ordinarySeconds * 1000.0, benchmark::Counter::kAvgIterations);
  bench.counters["ratio"] = ordinarySeconds > 0 ? smithSeconds / ordinarySeconds : 0;
  releaseAllArrays();
}
BENCHMARK(BM_LoadSmithAgainstOrdinary)->MinTime(1.0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kinlex::bench
