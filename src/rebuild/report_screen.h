// A screen of message lines that waits for a key and then lets the run go on.
#pragma once

#include <string>

namespace kinlex {

// Clears the screen (grey on black), writes the lines (separated by "\n")
// from row 1, then "Hit any key to continue." and waits for a key.
void showReportAndWait(const std::string& lines);

}  // namespace kinlex
