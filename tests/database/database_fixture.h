// A small database for the database-phase tests: a headless console, a
// temporary directory holding NAME2.DAT, INDIV2.DAT and MARR2.DAT built
// byte by byte, and a name table in name-file order (entry k = name k).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/formats.h"
#include "driver/run_state.h"
#include "platform/file_system.h"
#include "support/headless_console.h"
#include "support/temp_dir.h"
#include "table/name_entry.h"
#include "table/virtual_array.h"

namespace kinlex::testing {

// A header record: byte 1 '#', the count right-aligned in bytes 2-11, and
// the rest a recognisable pattern (it must be copied, never read).
inline std::string headerRecord(int32_t count, int length) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%10d", count);
  std::string header = "#" + std::string(digits);
  for (int i = 11; i < length; ++i) header += static_cast<char>('a' + i % 26);
  return header;
}

// Every byte distinct from its neighbours, so that a byte copied from the
// wrong place shows.
inline std::string patternRecord(int length, int seed) {
  std::string record;
  for (int i = 0; i < length; ++i) record += static_cast<char>((seed * 31 + i * 7 + 101) % 256);
  return record;
}

inline void putRef(std::string& record, int offset, uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

inline uint16_t refAt(const std::string& record, int offset) {
  return readRef(reinterpret_cast<const uint8_t*>(record.data()), offset);
}

// An individual whose 24 references are refs and whose deleted mark is mark;
// the other bytes come from patternRecord.
inline std::string individualRecord(const std::array<uint16_t, 24>& refs, char mark = ' ', int seed = 1) {
  std::string record = patternRecord(kIndividualRecordLength, seed);
  for (size_t i = 0; i < refs.size(); ++i) putRef(record, individualRefOffsets[i], refs[i]);
  record[kIndividualDeletedMark] = mark;
  return record;
}

inline std::string marriageRecord(const std::array<uint16_t, 5>& refs, char mark = ' ', int seed = 1) {
  std::string record = patternRecord(kMarriageRecordLength, seed);
  for (size_t i = 0; i < refs.size(); ++i) putRef(record, marriageRefOffsets[i], refs[i]);
  record[kMarriageDeletedMark] = mark;
  return record;
}

inline std::array<uint16_t, 24> allRefs(uint16_t value) {
  std::array<uint16_t, 24> refs;
  refs.fill(value);
  return refs;
}

inline std::string nameRecord(const std::string& text) {
  std::string record(kNameRecordLength, '\0');
  record.replace(2, text.size(), text);
  return record;
}

// Header stating `stated` items, then the records as given.
inline std::string databaseFile(int32_t stated, int length, const std::vector<std::string>& records) {
  std::string bytes = headerRecord(stated, length);
  for (const std::string& r : records) bytes += r;
  return bytes;
}

struct TableName {
  std::string name;
  int32_t useCount = 0;
};

class DatabaseFixture : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDir dir;
  std::unique_ptr<FileSystem> hostFiles = makeHostFileSystem();
  RunState state;

  void SetUp() override {
    releaseAllArrays();
    workEntry = NameEntry{};
    arrayRequest = ArrayRequest{};
    initRunState(state);
    setRunPalette(state);
    state.files = hostFiles.get();
    state.dataPath = dosDirectory(dir.path());
  }

  void TearDown() override {
    if (state.changeList.isOpen()) state.changeList.close();
    releaseAllArrays();
  }

  // Entries 1..n in file order: oldNumber = index; entry 0 all zeros.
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
      e.oldNumber = i;
      ASSERT_EQ(storeElement(state.tableHandle, i, &e), 0);
    }
  }

  // n names "N00001".. with the given count each.
  void makeNumberedTable(int32_t n, int32_t count = 0) {
    std::vector<TableName> names;
    for (int32_t i = 1; i <= n; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "N%05d", i);
      names.push_back({text, count});
    }
    makeTable(names);
  }

  void setNewNumber(int32_t index, int32_t number) {
    NameEntry e = entry(index);
    e.newNumber = number;
    storeElement(state.tableHandle, index, &e);
  }

  NameEntry entry(int32_t index) const {
    NameEntry e{};
    fetchElement(state.tableHandle, index, &e);
    return e;
  }
  int32_t countAt(int32_t index) const { return entry(index).useCount; }
  int32_t newNumberAt(int32_t index) const { return entry(index).newNumber; }
  std::string trimmedNameAt(int32_t index) const {
    std::string text = entryName(entry(index));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  void writeIndividuals(int32_t stated, const std::vector<std::string>& records) {
    dir.write(kIndividualFile, databaseFile(stated, kIndividualRecordLength, records));
  }
  void writeMarriages(int32_t stated, const std::vector<std::string>& records) {
    dir.write(kMarriageFile, databaseFile(stated, kMarriageRecordLength, records));
  }
  void writeNames(int32_t stated, const std::vector<std::string>& texts) {
    std::vector<std::string> records;
    for (const std::string& t : texts) records.push_back(nameRecord(t));
    dir.write(kNameFile, databaseFile(stated, kNameRecordLength, records));
  }

  // The change list CHANGES.LST with the given records, open as after the
  // browser (changeCount = number of records).
  void openChangeListWith(const std::vector<std::pair<uint16_t, uint16_t>>& changes) {
    std::string bytes;
    for (const auto& [oldRef, newRef] : changes) {
      bytes += static_cast<char>(oldRef & 0xFF);
      bytes += static_cast<char>(oldRef >> 8);
      bytes += static_cast<char>(newRef & 0xFF);
      bytes += static_cast<char>(newRef >> 8);
    }
    dir.write(kChangeListFile, bytes);
    ASSERT_EQ(state.changeList.open(*state.files, state.dataPath + kChangeListFile, kChangeRecordLength,
                                    OpenMode::Update),
              0);
    state.changeCount = static_cast<int32_t>(changes.size());
  }
};

}  // namespace kinlex::testing
