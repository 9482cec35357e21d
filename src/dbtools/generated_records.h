// The individuals and marriages files of a generated database.
#pragma once

#include <cstdint>
#include <vector>

#include "dbtools/generated_names.h"
#include "dbtools/prng.h"

namespace kinlex::dbtools {

struct RecordSizes {
  int32_t nameCount;
  int32_t individualCount;
  int32_t marriageCount;
};

// The whole INDIV2.DAT: header record and individualCount records.
std::vector<uint8_t> generateIndividuals(const RecordSizes& sizes, const GeneratedNames& names, Prng& rng);

// The whole MARR2.DAT: header record and marriageCount records.
std::vector<uint8_t> generateMarriages(const RecordSizes& sizes, const GeneratedNames& names, Prng& rng);

// Puts count references above the name count into distinct reference
// fields, drawn over all records of both files; a deleted record chosen is
// made live (and loses the references above the count it held). Needs a
// name count below 65535 and count at most half of all reference fields.
void placeStrayReferences(int32_t count, const RecordSizes& sizes, std::vector<uint8_t>& individuals,
                          std::vector<uint8_t>& marriages, Prng& rng);

}  // namespace kinlex::dbtools
