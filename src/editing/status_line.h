// Row 25 of the name browser, the status line: what becomes of the
// highlighted name, what the last edit did, or whatever else owns the row
// for a while (a find). Everything on the row is drawn through here.
#pragma once

#include <string>

#include "run/run_state.h"

namespace kinlex {

constexpr int kStatusRow = 25;

// Writes text on the status row in listColours, cut or blank-padded to the
// 80 columns; the cursor stays hidden.
void drawStatusRow(const RunState& state, const std::string& text);

}  // namespace kinlex
