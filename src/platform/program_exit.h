// The one way the program ends. Production code gives the terminal back and
// exits; tests install a handler that unwinds back into the test instead.
#pragma once

#include <functional>
#include <string>

namespace kinlex {

using ExitHandler = void (*)(int status);

// Installs the handler that exitProgram calls (nullptr restores std::exit).
// Returns the previous one.
ExitHandler setExitHandler(ExitHandler handler);

// A line printed on the restored terminal after the last screen when the
// program ends (the run's summary); empty for none.
void setExitEpilogue(const std::string& line);

// Files the program made ahead of the step that takes them over (the
// copies for the .ORG set made while the name browser waits), which must go
// when the program ends before that step: the cleanup removes them and
// returns "" or its failures, one a line. Set while such files exist,
// cleared (nullptr) when the step takes them. Every end of the run that
// shows a message runs it first and shows its failures
// (run/end_run.h); exitProgram runs it, unshown, when it is still set (a
// signal, the terminal gone).
void setExitCleanup(std::function<std::string()> cleanup);
// Runs the cleanup when one is set, and clears it; "" or its failures.
std::string runExitCleanup();

// Shuts the console backend down (the last screen stays readable) and ends
// the program with the status. Never returns.
[[noreturn]] void exitProgram(int status);

}  // namespace kinlex
