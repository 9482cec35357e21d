// The input as KINLEX.DCT applied to a small table sorted on the folded
// name, with names that differ only in letter case standing side by side.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editing/dictionary.h"
#include "fuzz/support/name_bytes.h"
#include "fuzz/support/fuzz_run.h"
#include "layout/formats.h"
#include "store/virtual_array.h"

using namespace kinlex;
using namespace kinlex::fuzz;

namespace {

const char* const kTableNames[] = {"",         "A",          "Ab",       "DeWitt",          "De Witt",
                                   "Mcdonald", "MCDONALD",   "McDonald", "O'Brien",         "Smith",
                                   "SMITHSON", "M\x81ller",  "\xE1sa",   "Abcdefghijklmnop", "zz"};

// The table's names in folded order (equal ones in the order above).
std::vector<NameEntry> sortedTable() {
  std::vector<NameEntry> entries;
  int32_t tag = 1;
  for (const char* text : kTableNames) {
    NameEntry e{};
    setEntryName(e, text);
    e.useCount = tag;
    e.oldNumber = 100 + tag;
    e.newNumber = tag++;
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const NameEntry& a, const NameEntry& b) { return compareFolded(a.name, b.name) < 0; });
  return entries;
}

// Lines as the text reader gives them: ended by CR LF, LF or a lone CR, a
// last line without a line end kept.
std::vector<std::string> dictionaryLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<NameEntry> table = sortedTable();
  FuzzRun run;
  RunState& state = run.state;
  createZeroedNameTable(state, static_cast<int32_t>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    FUZZ_CHECK(storeElement(state.tableHandle, static_cast<int32_t>(i + 1), &table[i]) == 0);
  }
  writeScratchFile(kDictionaryFile, std::string_view(reinterpret_cast<const char*>(data), size));

  // Each non-empty line gives its spelling to the first entry equal to it
  // with case folded; later lines win.
  std::vector<NameEntry> expected = table;
  for (const std::string& line : dictionaryLines(data, size)) {
    if (line.empty()) continue;
    NameEntry probe{};
    setEntryName(probe, line);
    for (NameEntry& e : expected) {
      if (compareFolded(e.name, probe.name) == 0) {
        std::memcpy(e.name, probe.name, kNameLength);
        break;
      }
    }
  }

  FUZZ_CHECK(run.run([&] { applyDictionary(state); }));
  NameEntry e{};
  FUZZ_CHECK(fetchElement(state.tableHandle, 0, &e) == 0 && allZero(e));
  for (size_t i = 0; i < table.size(); ++i) {
    FUZZ_CHECK(fetchElement(state.tableHandle, static_cast<int32_t>(i + 1), &e) == 0);
    // Only letter case changes, so the folded order stands.
    FUZZ_CHECK(sameButLetterCase(e.name, table[i].name));
    FUZZ_CHECK(sameEntry(e, expected[i]));
  }
  FUZZ_CHECK(readScratchFile(kDictionaryFile) == std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
