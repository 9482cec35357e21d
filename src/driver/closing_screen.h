// The closing screen after a replacement that went through.
#pragma once

#include "run/run_state.h"

namespace kinlex {

void showClosingScreen(const RunState& state);

}  // namespace kinlex
