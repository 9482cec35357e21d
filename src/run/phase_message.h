// The phase message: the line in the message window over the backdrop that
// tells which phase is at work.
#pragma once

#include <string>

#include "run/run_state.h"

namespace kinlex {

// Sets phaseMessage, recentres the message window, draws the backdrop and
// the window (and shows the screen at once).
void showPhaseMessage(RunState& state, const std::string& message);

}  // namespace kinlex
