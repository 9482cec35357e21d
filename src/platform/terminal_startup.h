// Starting the program on a real terminal.
#pragma once

#include <string>

namespace kinlex {

// Checks that standard input and output are a terminal of a known type with
// at least 80x25 cells, then takes the terminal over and installs the
// terminal backend as the console backend (and the handlers of SIGINT,
// SIGTERM and SIGHUP, before ncurses would install its own). Returns 0, or
// -1 with a one-line reason in *error and the terminal left untouched.
int startTerminalConsole(std::string* error);

}  // namespace kinlex
