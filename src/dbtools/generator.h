// Builds the bytes of a complete, sound test database (NAME2.DAT,
// INDIV2.DAT, MARR2.DAT) from a seed and sizes. The same settings always
// give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinlex::dbtools {

constexpr int32_t kMaxGeneratedItems = 1000000;  // individuals or marriages

struct GeneratorSettings {
  int32_t nameCount = 300;         // 1..65535, the root name included
  int32_t individualCount = 500;   // 0..kMaxGeneratedItems
  int32_t marriageCount = 200;     // 0..kMaxGeneratedItems
  uint64_t seed = 1;
  // Name number of the root name "Name"; 0 leaves the root name out (the
  // tree's root is then the middle name, at number 1).
  int32_t rootNumber = 1;
  // References above the name count placed in records that are not deleted.
  // The program writes them as 0; the integrity checker reports them as
  // errors, so a database with any is not sound.
  int32_t strayReferences = 0;
};

struct DatabaseFiles {
  std::vector<uint8_t> names;        // NAME2.DAT
  std::vector<uint8_t> individuals;  // INDIV2.DAT
  std::vector<uint8_t> marriages;    // MARR2.DAT
};

// Empty when the settings can be generated, else a sentence saying why not.
std::string settingsProblem(const GeneratorSettings& settings);

// 0 with the three files filled; -1 (files untouched) when settingsProblem
// is not empty.
//
// What a generated database holds: the names of name_texts.h in random file
// order with the root "Name" at rootNumber; every name record linked into a
// balanced tree whose root is the root name and whose in-order walk is
// ascending by upper-case text; about one name in eight used by nothing;
// individuals and marriages whose references spread unevenly over the names,
// many of them 0; records marked deleted ("D"), whose references may lie
// above the name count, and records holding a lower-case "d" that are not
// deleted (with more than two individuals, at least one of each); value
// fields holding 00 00 00 02 / 00 00 02 and other values that must be kept.
// Headers hold the count as decimal text from byte 2 with a leading blank.
int generateDatabase(const GeneratorSettings& settings, DatabaseFiles& out);

}  // namespace kinlex::dbtools
