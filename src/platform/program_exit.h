// The one way the program ends. Production code gives the terminal back and
// exits; tests install a handler that unwinds back into the test instead.
#pragma once

#include <string>

namespace kinlex {

using ExitHandler = void (*)(int status);

// Installs the handler that exitProgram calls (nullptr restores std::exit).
// Returns the previous one.
ExitHandler setExitHandler(ExitHandler handler);

// A line printed on the restored terminal after the last screen when the
// program ends (the run's summary); empty for none.
void setExitEpilogue(const std::string& line);

// Shuts the console backend down (the last screen stays readable) and ends
// the program with the status. Never returns.
[[noreturn]] void exitProgram(int status);

}  // namespace kinlex
