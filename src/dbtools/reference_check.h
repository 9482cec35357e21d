// The name references of the individuals and marriages files.
#pragma once

#include <cstdint>
#include <vector>

#include "dbtools/check_report.h"
#include "dbtools/checked_file.h"

namespace kinlex::dbtools {

enum class RecordKind { individual, marriage };

// Walks the records of the file that are both stated and present. In every
// record not marked deleted, a reference above nameCount is an error;
// references 1..nameCount add 1 to uses[r] (uses must hold 65536 counts).
// A record whose mark is a lower-case "d" is not deleted. Returns false
// when the file could not be read to the end.
bool checkReferences(const CheckedFile& file, RecordKind kind, int32_t nameCount, std::vector<uint32_t>& uses,
                     CheckReport& report);

}  // namespace kinlex::dbtools
