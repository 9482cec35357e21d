// Writing the new name file NAME2.NEW from the kept names, each at record
// newNumber + 1, with the header as record 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layout/formats.h"
#include "run/name_entry.h"
#include "run/run_state.h"

namespace kinlex {

// The 21-byte record of a kept name: left link, the name without trailing
// blanks followed by zero bytes to 17 bytes, right link.
std::array<uint8_t, kNameRecordLength> composeNameRecord(const NameEntry& entry);

// Writes NAME2.NEW (emptied when opened, so nothing of an earlier run stays),
// and checks that it holds exactly keptNameCount + 1 records (the
// replacement forces it to disk). Ends the run with a message, before any database file is touched
// and after the .NEW files begun so far are removed, when a write fails or
// the new numbers are not exactly 1..keptNameCount.
void writeNewNameFile(RunState& state);

// Ends the run with a message about a failure before the replacement began.
[[noreturn]] void stopBeforeReplacement(const std::string& lines);

}  // namespace kinlex
