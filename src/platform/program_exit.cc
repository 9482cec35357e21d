#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace kinlex {
namespace {
ExitHandler handler = nullptr;
std::string epilogue;
}

ExitHandler setExitHandler(ExitHandler h) {
  ExitHandler previous = handler;
  handler = h;
  return previous;
}

void setExitEpilogue(const std::string& line) { epilogue = line; }

void exitProgram(int status) {
  if (ConsoleBackend* backend = consoleBackend()) {
    presentScreen();
    backend->shutdown(screenBuffer());
  }
  if (!epilogue.empty()) {
    std::fputs((epilogue + "\n").c_str(), stdout);
    std::fflush(stdout);
    epilogue.clear();
  }
  if (handler) handler(status);  // a test handler throws and never comes back
  std::exit(status);
}

}  // namespace kinlex
