// A small run for the editing tests: a headless console, a temporary
// database directory on the host file system, the standard windows and the
// palette, and a name table built directly in the array store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "table/name_entry.h"
#include "table/virtual_array.h"

namespace kinlex::testing {

struct TableName {
  std::string name;
  int32_t useCount = 0;
};

class EditingFixture : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDir dir;
  std::unique_ptr<FileSystem> hostFiles = makeHostFileSystem();
  RunState state;

  void SetUp() override {
    releaseAllArrays();
    initRunState(state);
    setRunPalette(state);
    state.files = hostFiles.get();
    state.dataPath = dosDirectory(dir.path());
  }

  void TearDown() override {
    if (state.changeList.isOpen()) state.changeList.close();
    releaseAllArrays();
  }

  // Entries 1..n in the given order, oldNumber = 100 + index so that old
  // numbers and table indices never coincide; entry 0 all zeros.
  void makeTable(const std::vector<TableName>& names) {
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
      e.oldNumber = 100 + i;
      ASSERT_EQ(storeElement(state.tableHandle, i, &e), 0);
    }
  }

  // n names "N0001".. in sorted order with the given count each.
  void makeNumberedTable(int32_t n, int32_t count = 1) {
    std::vector<TableName> names;
    for (int32_t i = 1; i <= n; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "N%04d", i);
      names.push_back({text, count});
    }
    makeTable(names);
  }

  NameEntry entry(int32_t index) const {
    NameEntry e{};
    fetchElement(state.tableHandle, index, &e);
    return e;
  }
  std::string nameAt(int32_t index) const { return entryName(entry(index)); }
  int32_t countAt(int32_t index) const { return entry(index).useCount; }

  // The whole table, for "unchanged" checks.
  std::vector<std::pair<std::string, int32_t>> tableContents() const {
    std::vector<std::pair<std::string, int32_t>> all;
    for (int32_t i = 1; i <= state.nameCount; ++i) all.emplace_back(nameAt(i), countAt(i));
    return all;
  }
};

inline std::string padded(const std::string& text) {
  std::string p = text;
  p.resize(kNameLength, ' ');
  return p;
}

inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<int> repeat(int key, int times) { return std::vector<int>(static_cast<size_t>(times), key); }

inline std::vector<int> textKeys(const std::string& text) {
  std::vector<int> codes;
  for (unsigned char c : text) codes.push_back(c);
  return codes;
}

}  // namespace kinlex::testing
