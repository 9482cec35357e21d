// The whole run: the dialogs, then the phases in their fixed order. Never
// returns: every path ends the program.
#pragma once

#include "run/run_state.h"

namespace kinlex {

[[noreturn]] void run(RunState& state);

}  // namespace kinlex
