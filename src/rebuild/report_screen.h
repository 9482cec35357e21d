// The message screen of the rebuild that the run goes on after: long lines
// (a message that names a file by its full path) are wrapped, so the
// system's reason at their end stays on the screen. A message that ends the
// run goes through stopWithMessage (run/end_run.h).
#pragma once

#include <string>

namespace kinlex {

// Clears the screen (grey on black), writes the lines from row 1, then
// "Hit any key to continue." and waits for a key; the run goes on.
void showReportAndWait(const std::string& lines);

}  // namespace kinlex
