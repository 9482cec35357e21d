/*
 * Reads a file's usable records chunk by chunk and sorts each name reference of the undeleted ones
 * three ways: above the name count it becomes a finding, from 1 up to the count it adds to uses,
 * and 0 is passed over. The record kind picks both the offset table and the deletion test, so it
 * must match the layout of the file given. Counts and findings made before a failed read stay with
 * the caller.
 */
#include "dbtools/reference_check.h"

#include <algorithm>
#include <fstream>

#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

constexpr int64_t kChunkRecords = 4096;

void reportOutOfRange(const CheckedFile& file, RecordKind kind, int64_t item, int offset, uint16_t value,
                      int32_t nameCount, CheckReport& report) {
  // Items count from 1 and lie one record further into the file, so item 5 is reported as record
  // 6.
  std::string text = std::string(kind == RecordKind::individual ? "Individual " : "Marriage ") +
                     std::to_string(item) + " (record " + std::to_string(item + 1) + " of " + file.layout.name +
                     "): the name reference at offset " + std::to_string(offset) + " holds " +
                     std::to_string(value) + ", above the name count of " + std::to_string(nameCount) + ".";
  addFinding(report, FindingKind::referenceOutOfRange, file.layout.name, item + 1, text);
}

}  // namespace

bool checkReferences(const CheckedFile& file, RecordKind kind, int32_t nameCount, std::vector<uint32_t>& uses,
                     CheckReport& report) {
  const bool individual = kind == RecordKind::individual;
  const int* offsets = individual ? individualRefOffsets.data() : marriageRefOffsets.data();
  const size_t offsetCount = individual ? individualRefOffsets.size() : marriageRefOffsets.size();
  const int length = file.layout.recordLength;

  std::ifstream in;
  if (!openForItems(file, in, report)) return false;
  std::vector<uint8_t> chunk(static_cast<size_t>(kChunkRecords * length));
  // first counts from 1, hence the + 1 in the chunk size: 5000 usable records are read as 4096
  // from item 1 and 904 from item 4097.
  for (int64_t first = 1; first <= file.usableRecords; first += kChunkRecords) {
    int64_t count = std::min(kChunkRecords, file.usableRecords - first + 1);
    if (readItems(file, in, first, count, chunk.data(), report) != 0) return false;
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* record = chunk.data() + i * length;
      if (individual ? isDeletedIndividual(record) : isDeletedMarriage(record)) continue;
      for (size_t r = 0; r < offsetCount; ++r) {
        uint16_t value = readRef(record, offsets[r]);
        if (value > nameCount) reportOutOfRange(file, kind, first + i, offsets[r], value, nameCount, report);
        else if (value > 0) ++uses[value];
      }
    }
  }
  return true;
}

}  // namespace kinlex::dbtools
