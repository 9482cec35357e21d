// The bytes of database files for tests, built record by record: header
// records, name records, individuals and marriages with chosen references.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "layout/formats.h"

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

}  // namespace kinlex::testing
