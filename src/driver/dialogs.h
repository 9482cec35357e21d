// The start-up dialogs: the warning screen, the choice of the database
// directory with its checks, and the capitalization-rules menu.
#pragma once

#include <string>

#include "run/run_state.h"

namespace kinlex {

// Draws the warning in the given colours and returns the key pressed.
int showWarningScreen(int foreground, int background);

// Sets state.dataPath to a directory that holds NAME2.DAT, locked for this
// run (state.directoryLock) and with an interrupted replacement in it
// finished or undone first; ends the run on "0.  Return to System" or Esc.
// A directory that another run holds is refused and nothing in it touched.
void chooseDataLocation(RunState& state);

enum class RulesChoice { Proceed, ChangeDirectory };
RulesChoice chooseRules(RunState& state);

bool directoryExists(RunState& state, const std::string& path);
bool fileExists(RunState& state, const std::string& name);

// A directory typed under "Other" with a leading "~" ("~", "~/x", "~\x")
// taken as the home directory; anything else comes back as typed.
std::string expandHomeDirectory(const std::string& typed, const std::string& home);

// The directory a check failed on, as the host names it (the DOS form when
// the host has no name for it), for the failure message.
std::string directoryTried(RunState& state, const std::string& path);

// The command tail as the dialogs use it: leading blanks removed and the
// letters a-z upper-cased; inner blanks kept.
std::string normalizeCommandTail(const std::string& raw);
// The raw tail with its leading blanks removed and its letter case kept.
std::string withoutLeadingBlanks(const std::string& raw);

}  // namespace kinlex
