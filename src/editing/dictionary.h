// The dictionary KINLEX.DCT: one hand-made spelling per line (CR LF), read
// once a run after the alphabetizing and appended to by the name browser.
#pragma once

#include <string>

#include "run/run_state.h"

namespace kinlex {

// Reads DataPath + "KINLEX.DCT" when it exists and gives the first table
// entry that equals each line (letter case folded, first 16 characters)
// the line's spelling; later lines win. A file that cannot be read is
// named on a notice and the run goes on without it. The table must be
// sorted on the case-folded name.
void applyDictionary(RunState& state);

// Appends text and CR LF to the dictionary (created when absent); the line
// is on disk when this returns. 0, or -1 with state.files->lastError().
int appendDictionaryLine(RunState& state, const std::string& text);

}  // namespace kinlex
