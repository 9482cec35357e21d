// The ways a run ends: normally, or stopped with a message on the screen.
#pragma once

#include <string>

#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace kinlex {

// Colours 7 on 0, then the program ends with the status; the screen stays.
[[noreturn]] void endRun(ExitStatus status = kExitFinished);
// The lines (separated by "\n") with every line longer than 80 characters
// broken at its last blank within 80 columns, or at column 80 when it has none.
std::string wrapForScreen(const std::string& lines);
// Writes the lines (wrapped) from row 1 over the phase's screen, grey on
// black, each on a cleared row; the cursor goes to the row after them.
void showMessage(const std::string& lines);
// The same with a blank line and the prompt after the lines; returns the
// key read.
int showMessageForKey(const std::string& lines, const std::string& prompt);
// For a file failure that ends the run: clears the screen, writes the
// message (which names the operation, the file and the reason) and
// "Hit any key to continue.", waits for a key and ends the run with
// kExitStopped.
[[noreturn]] void stopWithFileError(const FileError& error);
// The same for a message of the caller's own (one or more lines, wrapped
// to the screen's width); a refusal passes kExitRefused.
[[noreturn]] void stopWithMessage(const std::string& lines, ExitStatus status = kExitStopped);

}  // namespace kinlex
