// The name file of a generated database and how often its names are used.
#pragma once

#include <cstdint>
#include <vector>

#include "dbtools/prng.h"

namespace kinlex::dbtools {

struct GeneratedNames {
  std::vector<uint8_t> file;  // the whole NAME2.DAT
  // Cumulative use weights by name number (index 0 unused): a reference
  // names k with a chance of (cumulative[k] - cumulative[k - 1]) / total.
  std::vector<uint64_t> cumulative;
};

// nameCount names (root included when rootNumber > 0) linked as a balanced
// tree under the root, written as a name file.
GeneratedNames generateNames(int32_t nameCount, int32_t rootNumber, Prng& rng);

// A name number drawn by the use weights, 0 when no name carries weight.
uint16_t drawName(const GeneratedNames& names, Prng& rng);

}  // namespace kinlex::dbtools
