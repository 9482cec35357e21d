// A small run for phase tests: a headless console, a temporary database
// directory on the host file system, the standard windows and the palette,
// clean shared records, and a name table built directly in the array store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "run/name_entry.h"
#include "run/run_state.h"
#include "store/virtual_array.h"
#include "support/headless_console.h"
#include "support/name_table.h"
#include "support/temp_dir.h"

namespace kinlex::testing {

struct TableName {
  std::string name;
  int32_t useCount = 0;
};

class RunFixture : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDir dir;
  std::unique_ptr<FileSystem> hostFiles = makeHostFileSystem();
  RunState state;

  void SetUp() override {
    releaseAllArrays();
    initRunState(state);  // also clears workEntry and arrayRequest
    setRunPalette(state);
    state.files = hostFiles.get();
    state.dataPath = dosDirectory(dir.path());
  }

  void TearDown() override {
    if (state.changeList.isOpen()) state.changeList.close();
    releaseAllArrays();
  }

  // Entries 1..n in the given order with oldNumber = oldNumberBase + index;
  // entry 0 all zeros.
  void makeTable(const std::vector<TableName>& names, int32_t oldNumberBase) {
    std::vector<TableEntry> entries;
    for (const TableName& n : names)
      entries.push_back({n.name, n.useCount, oldNumberBase + static_cast<int32_t>(entries.size()) + 1});
    state.tableHandle = buildNameTable(entries);
    state.nameCount = static_cast<int32_t>(names.size());
  }

  // n names: "N" and the number in `digits` digits ("N00001" for 5), each
  // with the use count.
  static std::vector<TableName> numberedNames(int32_t n, int digits, int32_t useCount) {
    std::vector<TableName> names;
    for (int32_t i = 1; i <= n; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "N%0*d", digits, i);
      names.push_back({text, useCount});
    }
    return names;
  }

  NameEntry entry(int32_t index) const { return tableEntry(state.tableHandle, index); }
  int32_t countAt(int32_t index) const { return entry(index).useCount; }
};

}  // namespace kinlex::testing
