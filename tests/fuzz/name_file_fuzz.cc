// The input as NAME2.DAT beside small sound INDIV2.DAT and MARR2.DAT: the
// file check, the loading with restyling, and the first alphabetizing.
// The first header byte, which no reader interprets, picks the
// capitalization rules.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/validation.h"
#include "fuzz/support/name_bytes.h"
#include "fuzz/support/fuzz_run.h"
#include "layout/formats.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"
#include "table/name_loading.h"

using namespace kinlex;
using namespace kinlex::fuzz;

namespace {

NameEntry entryAt(const RunState& state, int32_t index) {
  NameEntry e{};
  FUZZ_CHECK(fetchElement(state.tableHandle, index, &e) == 0);
  return e;
}

// Entry i as loaded from record i + 1: fresh fields, and the name the
// record's text with at most its letter case changed.
void checkLoadedEntry(const NameEntry& e, int32_t i, const uint8_t* record) {
  FUZZ_CHECK(e.oldNumber == i);
  FUZZ_CHECK(e.useCount == 0 && e.newNumber == 0 && e.leftLink == 0 && e.rightLink == 0);
  static const char kZeros[kNameLength] = {};
  FUZZ_CHECK(std::memcmp(e.upperName, kZeros, kNameLength) == 0);
  NameEntry expected{};
  setEntryName(expected, nameRecordText(record));
  FUZZ_CHECK(sameButLetterCase(e.name, expected.name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  RunState& state = run.state;
  writeScratchFile(kNameFile, std::string_view(reinterpret_cast<const char*>(data), size));
  writeScratchFile(kIndividualFile, headerRecord(1, kIndividualRecordLength) + std::string(kIndividualRecordLength, '\0'));
  writeScratchFile(kMarriageFile, headerRecord(1, kMarriageRecordLength) + std::string(kMarriageRecordLength, '\0'));
  const uint8_t rulesByte = size > 0 ? data[0] : 0;
  state.rules.alwaysCapitalizeFirst = rulesByte & 1;
  state.rules.capitalizeAfterMc = rulesByte & 2;
  state.rules.capitalizeAfterMac = rulesByte & 4;

  if (!run.run([&] { checkDatabaseFiles(state); })) {
    // Refused: the file is shorter than its header states, or it states
    // more names than 16-bit numbers can address.
    const int64_t stated = size >= kNameRecordLength ? parseHeaderCount(data, kNameRecordLength) : -1;
    FUZZ_CHECK(stated < 0 || stated > kMaxNameNumber ||
               static_cast<int64_t>(size / kNameRecordLength) - 1 < stated);
    return 0;
  }
  FUZZ_CHECK(size >= static_cast<size_t>(kNameRecordLength));
  const int32_t stated = parseHeaderCount(data, kNameRecordLength);
  FUZZ_CHECK(stated <= kMaxNameNumber && static_cast<int64_t>(size / kNameRecordLength) - 1 >= stated);

  FUZZ_CHECK(run.run([&] { loadNames(state); }));
  FUZZ_CHECK(state.nameCount == stated);
  FUZZ_CHECK(allZero(entryAt(state, 0)));
  std::vector<NameEntry> loaded(static_cast<size_t>(state.nameCount) + 1);
  for (int32_t i = 1; i <= state.nameCount; ++i) {
    loaded[i] = entryAt(state, i);
    checkLoadedEntry(loaded[i], i, data + static_cast<size_t>(i) * kNameRecordLength);
  }

  if (!run.run([&] { alphabetizeNames(state); })) {
    FUZZ_CHECK(state.nameCount == 0);  // the only sort that fails: an empty range
    return 0;
  }
  // The same entries, each whole, in folded order.
  std::vector<bool> seen(loaded.size(), false);
  FUZZ_CHECK(allZero(entryAt(state, 0)));
  for (int32_t i = 1; i <= state.nameCount; ++i) {
    const NameEntry e = entryAt(state, i);
    FUZZ_CHECK(e.oldNumber >= 1 && e.oldNumber <= state.nameCount && !seen[e.oldNumber]);
    seen[e.oldNumber] = true;
    FUZZ_CHECK(sameEntry(e, loaded[e.oldNumber]));
    if (i > 1) FUZZ_CHECK(compareFolded(entryAt(state, i - 1).name, e.name) <= 0);
  }
  return 0;
}
