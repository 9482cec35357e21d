// Reading the item count from the header record of a database file.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_state.h"

namespace kinlex {

// Opens DataPath + fileName as a byte stream, reads its first 21 bytes and
// returns the count written in bytes 2-11 (parseHeaderCount), then closes
// the file. A failure to open, read or close ends the run with a message
// naming the file and the reason.
int32_t readHeaderCount(RunState& state, const std::string& fileName);

}  // namespace kinlex
