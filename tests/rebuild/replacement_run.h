// Shared pieces of the replacement and recovery tests: a run of the new name
// file and the replacement on a fixture directory, the name file such a run
// writes and the recovery a next start runs (the calls of a logged run are
// turned into faults by support/fault_enumeration.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database_dir_fixture.h"
#include "name_table_fixture.h"
#include "platform/faulty_file_system.h"
#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "platform/screen_buffer.h"
#include "rebuild/recovery.h"
#include "rebuild/replacement.h"
#include "support/fault_enumeration.h"
#include "support/headless_console.h"

namespace kinlex::testing {

// Thrown from onCrash: the program stops dead at that moment.
struct Crash {};

// Four kept names of five; their links as the tree phase gives them.
inline void prepareRun(RunState& state, const DatabaseDir& db, FileSystem& fs) {
  state = RunState{};
  initRunState(state);
  state.files = &fs;
  db.describeTo(state);
  buildNameTable(state, {{"Adams", 3}, {"Name", 1}, {"Smith", 2}, {"Young", 4}}, 5);
  for (auto [index, left, right] : {std::tuple{2, 3, 2}, std::tuple{3, 0, 4}}) {
    NameEntry e = tableEntry(state, index);
    e.leftLink = left;
    e.rightLink = right;
    storeElement(state.tableHandle, index, &e);
  }
}

// One run of writeNameFileAndReplace over db: the host file system seen
// through a FaultyFileSystem (faults and a crash point may be added before
// write(), its log read after), the run prepared as prepareRun does, and a
// headless console for the keys and the screen.
struct ReplacementRun {
  explicit ReplacementRun(const DatabaseDir& db) : fs(*host) { prepareRun(state, db, fs); }
  // The exit status, or -1 when the run returned.
  int write() {
    return runUntilExit([&] { writeNameFileAndReplace(state); });
  }

  std::unique_ptr<FileSystem> host = makeHostFileSystem("/");
  FaultyFileSystem fs;
  RunState state;
  HeadlessConsole console;
};

// The NAME2.DAT a successful run leaves.
inline std::string newNameFileOfARun() {
  DatabaseDir db;
  ReplacementRun run(db);
  EXPECT_EQ(run.write(), -1);
  return db.dir.read(kNameFile);
}

inline std::string screenBufferText(const ScreenBuffer& screen) {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) all += screen.rowText(row) + "\n";
  return all;
}

// What the recovery of a next start did: its exit status (-1 when it
// returned) and the screen at its key wait, empty when there was none.
struct StartRecovery {
  int status;
  std::string shown;
};

// Recovery as the next start runs it on the database in dataPath, through a
// fresh host file system or the one given, Enter answering its key wait.
inline StartRecovery recoverAtStart(const std::string& dataPath, FileSystem* through = nullptr) {
  auto host = makeHostFileSystem("/");
  RunState state;
  state.files = through ? through : host.get();
  state.dataPath = dataPath;
  HeadlessConsole console;
  console.backend().recordScreens(true);
  console.keys({kKeyEnter});
  const int status = runUntilExit([&] { recoverInterruptedReplacement(state); });
  const auto& screens = console.backend().screensAtKeyWaits();
  return {status, screens.empty() ? "" : screenBufferText(screens.back())};
}

}  // namespace kinlex::testing
