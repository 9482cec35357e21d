// Individuals and marriages made from the input, counted and rewritten
// against a small name table.
//
// Input: byte 1 the name count n (0-63), byte 2 the number of individual
// records (0-15), byte 3 flags (bit 0: the headers state the counts of
// bytes 4 and 5 instead of the records given), bytes 4-5 those counts,
// then n 16-bit new numbers for entries 1..n, then the individual records
// (92 bytes each) and the rest as marriage records (28 bytes each, a
// partial last one dropped).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/counting.h"
#include "database/rewrite.h"
#include "fuzz/support/name_bytes.h"
#include "fuzz/support/fuzz_run.h"
#include "layout/formats.h"
#include "store/virtual_array.h"

using namespace kinlex;
using namespace kinlex::fuzz;

namespace {

struct RecordKind {
  int length;
  int deletedMark;
  const int* refOffsets;
  size_t refCount;
  const ValueFieldSpot* valueFields;
  size_t valueFieldCount;
  void (*build)(RunState&, const uint8_t*, uint8_t*);
};

const RecordKind kIndividual{kIndividualRecordLength,     kIndividualDeletedMark,      individualRefOffsets.data(),
                             individualRefOffsets.size(), individualValueFields.data(), individualValueFields.size(),
                             buildIndividualRecord};
const RecordKind kMarriage{kMarriageRecordLength,     kMarriageDeletedMark,      marriageRefOffsets.data(),
                           marriageRefOffsets.size(), marriageValueFields.data(), marriageValueFields.size(),
                           buildMarriageRecord};

bool isDeleted(const RecordKind& kind, const uint8_t* record) { return record[kind.deletedMark] == 'D'; }

// Expected new record built by hand: references through newNumbers (0 for
// entry 0 and above n), value fields of the form 0..0 2 zeroed, every
// other byte copied; a deleted record copied as a whole.
std::vector<uint8_t> expectedRecord(const RecordKind& kind, const uint8_t* old, const std::vector<uint16_t>& newNumbers) {
  std::vector<uint8_t> expected(old, old + kind.length);
  if (isDeleted(kind, old)) return expected;
  for (size_t i = 0; i < kind.refCount; ++i) {
    const int offset = kind.refOffsets[i];
    const uint32_t r = old[offset] | (old[offset + 1] << 8);
    const uint16_t mapped = r < newNumbers.size() ? newNumbers[r] : 0;
    expected[offset] = static_cast<uint8_t>(mapped & 0xFF);
    expected[offset + 1] = static_cast<uint8_t>(mapped >> 8);
  }
  for (size_t f = 0; f < kind.valueFieldCount; ++f) {
    uint8_t* field = expected.data() + kind.valueFields[f].offset;
    const int length = kind.valueFields[f].length;
    bool leadingZeros = true;
    for (int b = 0; b < length - 1; ++b) leadingZeros = leadingZeros && field[b] == 0;
    if (leadingZeros && field[length - 1] == 2) std::memset(field, 0, static_cast<size_t>(length));
  }
  return expected;
}

void addUses(const RecordKind& kind, const uint8_t* record, std::vector<int32_t>& uses) {
  if (isDeleted(kind, record)) return;
  for (size_t i = 0; i < kind.refCount; ++i) {
    const int offset = kind.refOffsets[i];
    const uint32_t r = record[offset] | (record[offset + 1] << 8);
    if (r >= 1 && r < uses.size()) ++uses[r];
  }
}

// Every record built directly, into a buffer of exactly one record.
void checkBuilt(RunState& state, const RecordKind& kind, const std::string& records,
                const std::vector<uint16_t>& newNumbers) {
  for (size_t at = 0; at + kind.length <= records.size(); at += kind.length) {
    const std::vector<uint8_t> old(records.begin() + at, records.begin() + at + kind.length);
    std::vector<uint8_t> built(static_cast<size_t>(kind.length), 0xA5);
    kind.build(state, old.data(), built.data());
    FUZZ_CHECK(built == expectedRecord(kind, old.data(), newNumbers));
  }
}

// The new file: the old header, then `count` records each as expected.
void checkNewFile(const RecordKind& kind, const std::string& oldFile, int32_t count, const char* newName,
                  const std::vector<uint16_t>& newNumbers) {
  const std::string written = readScratchFile(newName);
  FUZZ_CHECK(written.size() == (static_cast<size_t>(count) + 1) * kind.length);
  FUZZ_CHECK(written.compare(0, kind.length, oldFile, 0, kind.length) == 0);
  for (int32_t k = 1; k <= count; ++k) {
    const auto* old = reinterpret_cast<const uint8_t*>(oldFile.data()) + static_cast<size_t>(k) * kind.length;
    const std::vector<uint8_t> expected = expectedRecord(kind, old, newNumbers);
    FUZZ_CHECK(std::memcmp(written.data() + static_cast<size_t>(k) * kind.length, expected.data(), expected.size()) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader input(data, size);
  const int32_t n = input.byte() % 64;
  const size_t individualRecords = input.byte() % 16;
  const bool statedFromInput = input.byte() & 1;
  const int32_t statedIndividuals = input.byte();
  const int32_t statedMarriages = input.byte();
  std::vector<uint16_t> newNumbers(static_cast<size_t>(n) + 1, 0);  // entry 0 stays 0
  for (int32_t k = 1; k <= n; ++k) newNumbers[k] = input.word();
  const std::string individuals(input.take(individualRecords * kIndividualRecordLength));
  std::string marriages(input.rest());
  marriages.resize(marriages.size() / kMarriageRecordLength * kMarriageRecordLength);

  const int32_t givenIndividuals = static_cast<int32_t>(individuals.size() / kIndividualRecordLength);
  const int32_t givenMarriages = static_cast<int32_t>(marriages.size() / kMarriageRecordLength);
  const int32_t individualCount = statedFromInput ? statedIndividuals : givenIndividuals;
  const int32_t marriageCount = statedFromInput ? statedMarriages : givenMarriages;
  const std::string individualFile =
      headerRecord(individualCount, kIndividualRecordLength) + individuals.substr(0, individuals.size() / kIndividualRecordLength * kIndividualRecordLength);
  const std::string marriageFile = headerRecord(marriageCount, kMarriageRecordLength) + marriages;

  FuzzRun run;
  RunState& state = run.state;
  writeScratchFile(kIndividualFile, individualFile);
  writeScratchFile(kMarriageFile, marriageFile);

  // The table in file order: entry k holds name k with its new number.
  createZeroedNameTable(state, n);
  for (int32_t k = 1; k <= n; ++k) {
    NameEntry e{};
    setEntryName(e, "N" + std::to_string(k));
    e.oldNumber = k;
    e.newNumber = newNumbers[k];
    FUZZ_CHECK(storeElement(state.tableHandle, k, &e) == 0);
  }

  checkBuilt(state, kIndividual, individuals, newNumbers);
  checkBuilt(state, kMarriage, marriages, newNumbers);

  FUZZ_CHECK(run.run([&] { readRecordCounts(state); }));
  FUZZ_CHECK(state.individualCount == individualCount && state.marriageCount == marriageCount);

  // Counting: every in-range reference of every live record, nothing else.
  // A header that states more records than the file holds stops the phase.
  std::vector<int32_t> uses(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= individualCount && k <= givenIndividuals; ++k) {
    addUses(kIndividual, reinterpret_cast<const uint8_t*>(individualFile.data()) + k * kIndividualRecordLength, uses);
  }
  const bool individualsCounted = run.run([&] { countIndividualNames(state); });
  FUZZ_CHECK(individualsCounted == (individualCount <= givenIndividuals));
  if (individualsCounted) {
    for (int32_t k = 1; k <= marriageCount && k <= givenMarriages; ++k) {
      addUses(kMarriage, reinterpret_cast<const uint8_t*>(marriageFile.data()) + k * kMarriageRecordLength, uses);
    }
    const bool marriagesCounted = run.run([&] { countMarriageNames(state); });
    FUZZ_CHECK(marriagesCounted == (marriageCount <= givenMarriages));
    if (marriagesCounted) {
      NameEntry e{};
      for (int32_t k = 0; k <= n; ++k) {
        FUZZ_CHECK(fetchElement(state.tableHandle, k, &e) == 0);
        FUZZ_CHECK(e.useCount == uses[k]);
        FUZZ_CHECK(e.newNumber == newNumbers[k]);
      }
    }
  }

  // Rewriting: the new files hold the old header and every stated record
  // rebuilt; a stated record missing from the old file stops the phase.
  const bool individualsWritten = run.run([&] { rewriteIndividuals(state); });
  FUZZ_CHECK(individualsWritten == (individualCount <= givenIndividuals));
  if (individualsWritten) checkNewFile(kIndividual, individualFile, individualCount, kNewIndividualFile, newNumbers);
  const bool marriagesWritten = run.run([&] { rewriteMarriages(state); });
  FUZZ_CHECK(marriagesWritten == (marriageCount <= givenMarriages));
  if (marriagesWritten) checkNewFile(kMarriage, marriageFile, marriageCount, kNewMarriageFile, newNumbers);
  // The old files are only read.
  FUZZ_CHECK(readScratchFile(kIndividualFile) == individualFile);
  FUZZ_CHECK(readScratchFile(kMarriageFile) == marriageFile);
  return 0;
}
