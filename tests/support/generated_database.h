// Helpers for the tests of the database tools: reading and changing the
// bytes of a generated database, and writing it into a temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbtools/generator.h"
#include "layout/formats.h"
#include "support/temp_dir.h"

namespace kinlex::dbtools::testing {

// The pointer goes straight into files.names, so writes through it change the database, and it
// holds only until that vector is resized. Number 1 starts at kNameRecordLength, because record 0
// is not a name.
inline uint8_t* nameRecord(DatabaseFiles& files, int32_t number) {
  return files.names.data() + static_cast<size_t>(number) * kNameRecordLength;
}
inline uint16_t leftLinkOf(const DatabaseFiles& files, int32_t number) {
  return readRef(files.names.data() + static_cast<size_t>(number) * kNameRecordLength, 0);
}
// A name record holds the left link at bytes 0-1, the text at 2-18 and the right link at 19-20.
inline uint16_t rightLinkOf(const DatabaseFiles& files, int32_t number) {
  return readRef(files.names.data() + static_cast<size_t>(number) * kNameRecordLength, 19);
}
inline void setLink(DatabaseFiles& files, int32_t number, bool left, uint16_t value) {
  encodeWord(value, nameRecord(files, number) + (left ? 0 : 19));
}
inline std::string textOf(const DatabaseFiles& files, int32_t number) {
  return nameRecordText(files.names.data() + static_cast<size_t>(number) * kNameRecordLength);
}
// Zeroes all 17 text bytes first, so that a shorter text leaves no tail of the old one. The text
// may have at most 17 bytes: an 18th would land on the right link at byte 19.
inline void setText(DatabaseFiles& files, int32_t number, const std::string& text) {
  uint8_t* record = nameRecord(files, number);
  std::fill(record + 2, record + 19, 0);
  std::copy(text.begin(), text.end(), record + 2);
}
// Record 0 is not counted: a file of 6 records holds names 1 to 5.
inline int32_t nameCountOf(const DatabaseFiles& files) {
  return static_cast<int32_t>(files.names.size() / kNameRecordLength) - 1;
}
inline uint8_t* individual(DatabaseFiles& files, int32_t k) {
  return files.individuals.data() + static_cast<size_t>(k) * kIndividualRecordLength;
}
inline uint8_t* marriage(DatabaseFiles& files, int32_t k) {
  return files.marriages.data() + static_cast<size_t>(k) * kMarriageRecordLength;
}

// Names with both links 0, in number order.
inline std::vector<int32_t> leaves(const DatabaseFiles& files) {
  std::vector<int32_t> found;
  for (int32_t k = 1; k <= nameCountOf(files); ++k)
    if (leftLinkOf(files, k) == 0 && rightLinkOf(files, k) == 0) found.push_back(k);
  return found;
}

// The name whose left or right link is child, 0 when none.
inline int32_t parentOf(const DatabaseFiles& files, int32_t child, bool* viaLeft) {
  for (int32_t k = 1; k <= nameCountOf(files); ++k) {
    // The comma operator sets *viaLeft before k is returned.
    if (leftLinkOf(files, k) == child) return *viaLeft = true, k;
    if (rightLinkOf(files, k) == child) return *viaLeft = false, k;
  }
  return 0;
}

inline std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void writeFiles(const kinlex::testing::TempDir& dir, const DatabaseFiles& files) {
  dir.write(kNameFile, asString(files.names));
  dir.write(kIndividualFile, asString(files.individuals));
  dir.write(kMarriageFile, asString(files.marriages));
}

// A rejected setting throws, so a test cannot go on with files that were never generated.
inline DatabaseFiles generated(const GeneratorSettings& settings) {
  DatabaseFiles files;
  if (generateDatabase(settings, files) != 0) throw std::runtime_error("settings rejected");
  return files;
}

}  // namespace kinlex::dbtools::testing
