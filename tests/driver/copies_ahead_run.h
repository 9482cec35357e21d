// Whole headless runs for the tests of the copies for the .ORG set made
// ahead of the replacement: a small database, a run through a logging (and,
// where a fault is set, failing) file system with the browser's keys and
// pauses scripted, and what the run left: files, screens, summary, calls.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "layout/formats.h"
#include "platform/exit_status.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "store/virtual_array.h"
#include "support/fault_enumeration.h"
#include "support/headless_console.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace kinlex::copies_ahead_run {

using namespace ::kinlex::testing;

inline constexpr std::array<const char*, 3> kDrafts = {"NAME2.ORT", "INDIV2.ORT", "MARR2.ORT"};
inline constexpr std::array<const char*, 3> kCurrent = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};

// In a script: the user pauses (the next number: how often the browser
// finds no key waiting) before the key after it.
inline constexpr int kPause = -1;
// Long enough for every piece of idle work at these sizes.
inline constexpr int kLongPause = 1000000;

inline std::string individual(uint16_t surname, uint16_t given, char mark = ' ', int seed = 1) {
  std::array<uint16_t, 24> refs{};
  refs[0] = surname;
  refs[1] = given;
  return individualRecord(refs, mark, seed);
}

// Names 1..5: Name, SMITH, Smyth, JONES, Unused; `individuals` people
// (at least 4) naming SMITH, Smyth and JONES, so that INDIV2.DAT may be
// made larger than one piece of the copy.
inline void writeDatabase(const TempDir& dir, int individuals = 4) {
  dir.write("NAME2.DAT", databaseFile(5, kNameRecordLength,
                                      {nameRecord("Name"), nameRecord("SMITH"), nameRecord("Smyth"),
                                       nameRecord("JONES"), nameRecord("Unused")}));
  std::vector<std::string> people = {individual(2, 0), individual(3, 0), individual(4, 2), individual(3, 3, 'D')};
  for (int k = 4; k < individuals; ++k) people.push_back(individual(static_cast<uint16_t>(2 + k % 3), 0, ' ', k));
  dir.write("INDIV2.DAT", databaseFile(individuals, kIndividualRecordLength, people));
  dir.write("MARR2.DAT",
            databaseFile(2, kMarriageRecordLength, {marriageRecord({3, 0, 0, 0, 0}), marriageRecord({4, 0, 0, 0, 0})}));
}

inline std::vector<std::string> rows(const ScreenBuffer& screen) {
  std::vector<std::string> text;
  for (int row = 1; row <= kScreenRows; ++row) text.push_back(screen.rowText(row));
  return text;
}

// What one whole run did.
struct RunRecord {
  int status = -1;
  std::vector<std::vector<std::string>> screens;  // at each key wait, then the last
  std::string printed;                            // standard output: the summary
  std::map<std::string, std::string> files;       // left in the directory (KINLEX.LOG's time stamps blanked)
  std::vector<std::string> log;                   // the file layer's calls
  // Log positions and changes made when the browser first and last asked
  // whether a key waits: with a pause and then one key before the last,
  // the calls between are the idle time's.
  size_t firstAsk = 0, lastAsk = 0;
  int changesAtFirstAsk = 0, changesAtLastAsk = 0;
  int asks = 0;
};

// Each trial has a directory of its own: its path, wherever a text names
// it, reads "<DIR>".
inline std::string withoutDirectory(std::string text, const std::string& path) {
  for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
    text.replace(at, path.size(), "<DIR>");
  return text;
}

inline std::map<std::string, std::string> filesLeft(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (auto [name, bytes] : dir.snapshot()) {
    if (name == "KINLEX.LCK") bytes = "(the lock: the process)";
    bytes = withoutDirectory(bytes, dir.path());
    if (name == "KINLEX.LOG") {
      // "YYYY-MM-DD HH:MM:SS" at the start of each report.
      for (size_t at = 0; at + 19 <= bytes.size(); at = bytes.find('\n', at) + 1) {
        if (bytes.compare(at + 19, 7, " KINLEX") == 0) bytes.replace(at, 19, 19, '#');
        if (bytes.find('\n', at) == std::string::npos) break;
      }
    }
    files[name] = bytes;
  }
  return files;
}

// One whole run on the database in dir through `fs` (faults and a crash
// point may be set on it first): F1, the rules menu's 0, then `browser`
// (keys and kPause, n). `atAsk` is called at each question whether a key
// waits, with the run's records. With `filesBeside`, the copies for the
// .ORG set are made beside the run through the file systems it makes.
inline RunRecord runOn(const TempDir& dir, FaultyFileSystem& fs, const std::vector<int>& browser,
                       const std::function<void(RunState&)>& atAsk = nullptr,
                       const std::function<std::unique_ptr<FileSystem>()>& filesBeside = nullptr) {
  releaseAllArrays();
  RunRecord record;
  RunState state;
  state.files = &fs;
  state.filesBeside = filesBeside;
  state.commandTail = dir.path();
  HeadlessConsole console;
  HeadlessBackend& backend = console.backend();
  backend.recordScreens(true);
  backend.pushKeys({kKeyF1, '0'});
  for (size_t k = 0; k < browser.size(); ++k) {
    if (browser[k] == kPause) {
      backend.pushPause(browser[++k]);
    } else {
      backend.pushKey(browser[k]);
    }
  }
  backend.onInputWaiting([&] {
    if (record.asks++ == 0) {
      record.firstAsk = fs.log().size();
      record.changesAtFirstAsk = fs.changesSoFar();
    }
    record.lastAsk = fs.log().size();
    record.changesAtLastAsk = fs.changesSoFar();
    if (atAsk) atAsk(state);
  });
  ::testing::internal::CaptureStdout();
  record.status = runUntilExit([&] { run(state); });
  record.printed = withoutDirectory(::testing::internal::GetCapturedStdout(), dir.path());
  for (const ScreenBuffer& screen : backend.screensAtKeyWaits()) record.screens.push_back(rows(screen));
  record.screens.push_back(rows(screenBuffer()));
  for (std::vector<std::string>& screen : record.screens)
    for (std::string& row : screen) row = withoutDirectory(row, dir.path());
  record.files = filesLeft(dir);
  record.log = fs.log();
  backend.onInputWaiting(nullptr);
  releaseAllArrays();
  return record;
}

// The same through a fresh logging file system over the host's.
inline RunRecord runOn(const TempDir& dir, const std::vector<int>& browser,
                       const std::function<void(RunState&)>& atAsk = nullptr) {
  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  FaultyFileSystem fs(*host);
  return runOn(dir, fs, browser, atAsk);
}

// The position of the first logged call of the operation on a name that
// contains `part` at or after `from`; log.size() when there is none.
inline size_t firstCall(const std::vector<std::string>& log, const std::string& operation, const std::string& part,
                        size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].rfind(operation + " ", 0) == 0 && contains(log[i], part)) return i;
  return log.size();
}

inline int callsOf(const std::vector<std::string>& log, const std::string& operation, const std::string& part) {
  int calls = 0;
  for (const std::string& call : log)
    if (call.rfind(operation + " ", 0) == 0 && contains(call, part)) ++calls;
  return calls;
}

// The faults of faultForEachCall for the calls logged at positions
// from..to-1.
inline std::vector<std::pair<Fault, std::string>> faultsBetween(const std::vector<std::string>& log, size_t from,
                                                                size_t to) {
  const auto before = faultForEachCall(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(from)));
  auto upTo = faultForEachCall(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(to)));
  upTo.erase(upTo.begin(), upTo.begin() + static_cast<long>(before.size()));
  return upTo;
}

inline void expectNoDrafts(const RunRecord& record) {
  for (const char* draft : kDrafts) EXPECT_EQ(record.files.count(draft), 0u) << draft << " left";
}

// The same files, screens, summary and status.
inline void expectSameRun(const RunRecord& run, const RunRecord& reference) {
  EXPECT_EQ(run.status, reference.status);
  EXPECT_EQ(run.files, reference.files);
  EXPECT_EQ(run.screens, reference.screens);
  EXPECT_EQ(run.printed, reference.printed);
}

inline std::string flow(const std::vector<std::string>& screen) {
  std::string text;
  for (const std::string& row : screen) {
    std::string trimmed = row.substr(0, row.find_last_not_of(' ') + 1);
    if (!trimmed.empty()) text += (text.empty() ? "" : " ") + trimmed;
  }
  return text;
}

// The ways a run ends before the replacement takes the copies made ahead:
// the keys in the browser and after, and the faults of the run's file
// system.
struct Ending {
  const char* name;
  std::vector<int> keys;  // in the browser and after
  std::vector<Fault> faults;
  int status;
};

inline std::vector<Ending> endingsBeforeTheReplacement() {
  return {
      {"Alt-F5 in the name browser", {kKeyDown, kKeyAltF5}, {}, kExitFinished},
      {"Alt-F5 in the change browser", {kKeyCtrlF10, kKeyEsc, kKeyAltF5}, {}, kExitFinished},
      {"the script runs out in the browser (the program ends at once)", {kKeyDown}, {}, kScriptExhaustedStatus},
      {"a failure writing a new file",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"write", "INDIV2.NEW", 1, ENOSPC}},
       kExitStopped},
      {"a failure writing the new name file",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"write", "NAME2.NEW", 1, EIO}},
       kExitStopped},
      {"a failure deleting the change list",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"delete", "CHANGES.LST", 1, EIO}},
       kExitStopped},
      {"a failure writing the journal (the replacement took the copies)",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"write", "KINLEX.JNT", 1, EIO}},
       kExitStopped},
      {"a failure renaming a database file (the replacement undone)",
       {kKeyDown, kKeyEsc, kKeyEnter},
       {{"rename", "INDIV2.DAT", 1, EIO}},
       kExitStopped},
  };
}

}  // namespace kinlex::copies_ahead_run
