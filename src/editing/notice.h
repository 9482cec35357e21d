// The notices of the editing phase, shown in the standard NoticeWindow
// (title, three lines, "Hit any key to continue"); each waits for a key.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "run/run_state.h"

namespace kinlex {

void showNotice(RunState& state, const std::string& title, const std::string& line1, const std::string& line2,
                const std::string& line3);

// A file failure the run survives: what went wrong, the file's name and the
// system's reason, each cut to the width the window allows.
void showFileNotice(RunState& state, const std::string& what, const FileError& error);

}  // namespace kinlex
