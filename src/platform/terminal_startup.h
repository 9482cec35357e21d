// Starting the program on a real terminal.
#pragma once

#include <string>

namespace kinlex {

// Checks that standard input and output are a terminal of a known type,
// then takes the terminal over and installs the terminal backend as the
// console backend (and the handlers of SIGINT, SIGTERM and SIGHUP, before
// ncurses would install its own). A window smaller than 80x25 shows a notice
// until it is large enough. Returns 0, or -1 with a one-line reason in
// *error and the terminal given back as it was (no terminal, an unusable
// one, or Esc or Q at the notice).
int startTerminalConsole(std::string* error);

}  // namespace kinlex
