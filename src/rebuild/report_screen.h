// Message screens of the rebuild: long lines (a message that names a file
// by its full path) are wrapped, so the system's reason at their end stays
// on the screen.
#pragma once

#include <string>

#include "platform/exit_status.h"

namespace kinlex {

// Clears the screen (grey on black), writes the lines from row 1, then
// "Hit any key to continue." and waits for a key; the run goes on.
void showReportAndWait(const std::string& lines);

// The message (wrapped), "Hit any key to continue.", a key, the end of the
// run with the status.
[[noreturn]] void stopWithReport(const std::string& lines, ExitStatus status = kExitStopped);

}  // namespace kinlex
