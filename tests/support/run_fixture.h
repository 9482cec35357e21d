// A small run for phase tests: a headless console, a temporary database
// directory on the host file system, the standard windows and the palette,
// clean shared records, and a name table built directly in the array store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "run/name_entry.h"
#include "run/run_state.h"
#include "store/virtual_array.h"
#include "support/headless_console.h"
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
    ArrayRequest request;
    request.elementSize = sizeof(NameEntry);
    request.elementCount = static_cast<int32_t>(names.size()) + 1;
    const NameEntry zero{};
    state.tableHandle = createArray(request, &zero);
    ASSERT_GT(state.tableHandle, 0);
    state.nameCount = static_cast<int32_t>(names.size());
    for (int32_t i = 1; i <= state.nameCount; ++i) {
      NameEntry e{};
      setEntryName(e, names[i - 1].name);
      e.useCount = names[i - 1].useCount;
      e.oldNumber = oldNumberBase + i;
      ASSERT_EQ(storeElement(state.tableHandle, i, &e), 0);
    }
  }

  NameEntry entry(int32_t index) const {
    NameEntry e{};
    fetchElement(state.tableHandle, index, &e);
    return e;
  }
  int32_t countAt(int32_t index) const { return entry(index).useCount; }
};

}  // namespace kinlex::testing
