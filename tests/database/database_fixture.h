// A small database for the database-phase tests: a headless console, a
// temporary directory holding NAME2.DAT, INDIV2.DAT and MARR2.DAT built
// byte by byte, and a name table in name-file order (entry k = name k).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "layout/formats.h"
#include "support/record_bytes.h"
#include "support/run_fixture.h"

namespace kinlex::testing {

class DatabaseFixture : public RunFixture {
 protected:
  // Entries 1..n in file order: oldNumber = index.
  void makeTable(const std::vector<TableName>& names) { RunFixture::makeTable(names, 0); }

  // n names "N00001".. with the given count each.
  void makeNumberedTable(int32_t n, int32_t count = 0) { makeTable(numberedNames(n, 5, count)); }

  void setNewNumber(int32_t index, int32_t number) {
    NameEntry e = entry(index);
    e.newNumber = number;
    storeElement(state.tableHandle, index, &e);
  }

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
