// The host's clock, for the record of what was done.
#pragma once

#include <string>

namespace kinlex {

// The local date and time as "2026-12-23 23:59:01".
std::string localTimestamp();

}  // namespace kinlex
