// For comparing the phases that run work beside each other
// (countAndAlphabetizeNames, rewriteAndSortKeptNames) with the same phases
// one after another: a database of a few hundred names made from a seed,
// a run of phases over a copy of it in a directory of its own, and what the
// comparison looks at when the run is over: the name table and workEntry,
// the run's counts, the files in the directory and every screen presented.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/formats.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/headless_backend.h"
#include "platform/host_file_system.h"
#include "platform/screen_buffer.h"
#include "platform/work_threads.h"
#include "run/run_state.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "support/headless_console.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace kinlex::testing {

// Sets the work threads' limit and the sorts' sharing out for a test, and
// gives back the usual ones. With `sharedSorts` the sorts share out ranges
// of 64 entries and more among the threads, as they do ranges of 16,384
// and more, so that a small table takes the way of a large one.
class ThreadLimit {
 public:
  explicit ThreadLimit(uint32_t threads, bool sharedSorts = false)
      : sorts_(setSortThreading(sharedSorts ? SortThreading{64, 16} : SortThreading{})) {
    setWorkThreadLimit(threads);
  }
  ~ThreadLimit() {
    setWorkThreadLimit(4);
    setSortThreading(sorts_);
  }
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  SortThreading sorts_;
};

// Where the names are used.
enum class Uses {
  Everywhere,       // by individuals and marriages
  NotInMarriages,   // the marriages name none (all their references 0)
  Nowhere,          // no record names any name
};

struct MixedDatabase {
  std::string names;
  std::string individuals;
  std::string marriages;
};

// `count` names: texts of a few kinds, repeated (identical names merge),
// in letter-case variants when `caseVariants` (the last alphabetizing then
// meets equal upper-case copies, which its sort orders), the root name
// among them unless not `withRoot`. Individuals and marriages name them at random, some past the
// last name (cleared by the rewrite), some records marked deleted; the
// marriages only the first half of the names, so that the highest name
// they count is not the individuals'.
inline MixedDatabase mixedDatabase(int32_t count, bool caseVariants, Uses uses, uint32_t seed, bool withRoot = true) {
  static const std::array<const char*, 8> kKinds = {"Smith", "jones", "BROWN", "o'neil",
                                                    "van Dyke", "MacLeod", "de la Cruz", "Ng"};
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  std::vector<std::string> nameRecords;
  for (int32_t k = 1; k <= count; ++k) {
    std::string text = kKinds[random() % kKinds.size()];
    if (k == 2 && withRoot) text = "name";  // the root
    else if (random() % 4 != 0) text += " " + std::to_string(random() % (count / 3 + 1));
    if (caseVariants && random() % 3 == 0)
      for (char& c : text) c = static_cast<char>(random() % 2 ? std::toupper(c) : std::tolower(c));
    nameRecords.push_back(nameRecord(text));
  }
  // A name of 1..upTo, or now and then one past the last name or none.
  const auto reference = [&](bool any, int32_t upTo) -> uint16_t {
    if (!any || random() % 5 == 0) return 0;
    if (random() % 50 == 0) return static_cast<uint16_t>(count + 1 + random() % 4);
    return static_cast<uint16_t>(1 + random() % static_cast<uint32_t>(upTo));
  };
  std::vector<std::string> individuals;
  for (int32_t k = 0; k < count * 2; ++k) {
    std::array<uint16_t, 24> refs{};
    for (uint16_t& r : refs) r = reference(uses != Uses::Nowhere, count);
    individuals.push_back(individualRecord(refs, random() % 9 == 0 ? 'D' : ' ', k));
  }
  std::vector<std::string> marriages;
  for (int32_t k = 0; k < count / 2; ++k) {
    std::array<uint16_t, 5> refs{};
    for (uint16_t& r : refs) r = reference(uses == Uses::Everywhere, count / 2);
    marriages.push_back(marriageRecord(refs, random() % 9 == 0 ? 'D' : ' ', k));
  }
  return {databaseFile(count, kNameRecordLength, nameRecords),
          databaseFile(static_cast<int32_t>(individuals.size()), kIndividualRecordLength, individuals),
          databaseFile(static_cast<int32_t>(marriages.size()), kMarriageRecordLength, marriages)};
}

// Every screen presented, as text, in turn.
class FrameLog : public HeadlessBackend {
 public:
  void present(const ScreenBuffer& screen) override {
    std::string all;
    for (int row = 1; row <= kScreenRows; ++row) all += screen.rowText(row) + "\n";
    frames.push_back(all);
    HeadlessBackend::present(screen);
  }
  std::vector<std::string> frames;
};

// The text with every `path` in it written "DIR".
inline std::string withDirectoryNamed(std::string text, const std::string& path) {
  for (size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "DIR");
  return text;
}

struct RunOutcome {
  int status = -1;  // the exit status, -1 when the phases returned
  std::string table;  // entries 0..nameCount as the store holds them
  std::string workEntry;
  int32_t keptNameCount = 0;
  std::array<int32_t, 6> summary{};
  std::map<std::string, std::string> files;  // every file the directory holds, by name
  std::vector<std::string> frames;  // as runOn keeps them
  std::string directory;            // where it ran, gone now
};

inline bool operator==(const RunOutcome& a, const RunOutcome& b) {
  return a.status == b.status && a.table == b.table && a.workEntry == b.workEntry &&
         a.keptNameCount == b.keptNameCount && a.summary == b.summary && a.files == b.files &&
         a.frames == b.frames;
}

inline std::ostream& operator<<(std::ostream& out, const RunOutcome& o) {
  out << "status " << o.status << ", kept " << o.keptNameCount << ", table " << o.table.size() << " bytes, "
      << o.files.size() << " files, " << o.frames.size() << " screens";
  if (!o.frames.empty()) out << "; last screen:\n" << o.frames.back();
  return out;
}

// Runs `phases(state)` on a copy of the database in a directory of its own
// with a fresh state and table and a cleared screen, through the given file
// layer (over the host's, which it is by default), and gathers the
// outcome. A screen that waits for a key gets one.
template <typename Phases>
RunOutcome runOn(const MixedDatabase& db, Phases&& phases, FileSystem* layer = nullptr) {
  TempDir own;
  const std::string path = own.path();
  own.write(kNameFile, db.names);
  own.write(kIndividualFile, db.individuals);
  own.write(kMarriageFile, db.marriages);
  HeadlessConsole console;  // the throwing end of the program
  FrameLog log;
  log.pushKeys(std::vector<int>(8, 'x'));
  ConsoleBackend* const previous = setConsoleBackend(&log);
  setColours(7, 0);
  clearScreen();
  moveCursor(1, 1);
  std::unique_ptr<FileSystem> host = makeHostFileSystem();
  releaseAllArrays();
  RunState state;
  initRunState(state);
  setRunPalette(state);
  state.files = layer != nullptr ? layer : host.get();
  state.dataPath = dosDirectory(path);
  RunOutcome outcome;
  outcome.status = runUntilExit([&] { phases(state); });
  for (int32_t k = 0; k <= state.nameCount; ++k) {
    NameEntry e{};
    if (fetchElement(state.tableHandle, k, &e) < 0) break;
    outcome.table.append(reinterpret_cast<const char*>(&e), sizeof e);
  }
  outcome.workEntry.assign(reinterpret_cast<const char*>(&workEntry), sizeof workEntry);
  outcome.keptNameCount = state.keptNameCount;
  const RunSummary& s = state.summary;
  outcome.summary = {s.restyled, s.replaced, s.deleted, s.droppedUnused, s.merged, s.clearedReferences};
  for (const auto& file : std::filesystem::directory_iterator(path)) {
    std::string bytes;
    if (std::FILE* f = std::fopen(file.path().c_str(), "rb")) {
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, got);
      std::fclose(f);
    }
    outcome.files[file.path().filename().string()] = bytes;
  }
  // Each run has a directory of its own: the screens name it "DIR".
  // How many progress steps a phase shows depends on the clock (a showing
  // of a step is held back until an interval has passed since the last),
  // so of the screens that differ from the next only in the progress row
  // (row 25) the last of each such run is kept: the screens every run
  // shows, in their order.
  for (size_t k = 0; k < log.frames.size(); ++k) {
    const auto aboveProgress = [&log](size_t at) {
      const std::string& frame = log.frames[at];
      size_t end = 0;  // past the line end of row 24
      for (int row = 1; row < kScreenRows && end != std::string::npos; ++row) {
        end = frame.find('\n', end);
        if (end != std::string::npos) ++end;
      }
      return frame.substr(0, end);
    };
    if (k + 1 < log.frames.size() && aboveProgress(k) == aboveProgress(k + 1)) continue;
    outcome.frames.push_back(withDirectoryNamed(log.frames[k], path));
  }
  outcome.directory = path;
  if (state.changeList.isOpen()) state.changeList.close();
  setConsoleBackend(previous);
  releaseAllArrays();
  return outcome;
}

}  // namespace kinlex::testing
