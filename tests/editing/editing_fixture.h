// A small run for the editing tests: a headless console, a temporary
// database directory on the host file system, the standard windows and the
// palette, and a name table built directly in the array store.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run/name_entry.h"
#include "support/run_fixture.h"

namespace kinlex::testing {

class EditingFixture : public RunFixture {
 protected:
  // Entries 1..n in the given order, oldNumber = 100 + index so that old
  // numbers and table indices never coincide.
  void makeTable(const std::vector<TableName>& names) { RunFixture::makeTable(names, 100); }

  // n names "N0001".. in sorted order with the given count each.
  void makeNumberedTable(int32_t n, int32_t count = 1) { makeTable(numberedNames(n, 4, count)); }

  std::string nameAt(int32_t index) const { return entryName(entry(index)); }

  // The whole table, for "unchanged" checks.
  std::vector<std::pair<std::string, int32_t>> tableContents() const {
    std::vector<std::pair<std::string, int32_t>> all;
    for (int32_t i = 1; i <= state.nameCount; ++i) all.emplace_back(nameAt(i), countAt(i));
    return all;
  }

  // The change list's bytes as the database directory holds them.
  std::string listBytes() const { return dir.read("CHANGES.LST"); }
};

// One change list record's four bytes: oldRef, then newRef, each low byte
// first.
inline std::string record(int oldRef, int newRef) {
  return {static_cast<char>(oldRef % 256), static_cast<char>(oldRef / 256), static_cast<char>(newRef % 256),
          static_cast<char>(newRef / 256)};
}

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
