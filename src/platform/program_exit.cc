#include "platform/program_exit.h"

#include <cstdlib>

#include "platform/console.h"

namespace kinlex {
namespace {
ExitHandler handler = nullptr;
}

ExitHandler setExitHandler(ExitHandler h) {
  ExitHandler previous = handler;
  handler = h;
  return previous;
}

void exitProgram(int status) {
  if (ConsoleBackend* backend = consoleBackend()) {
    presentScreen();
    backend->shutdown(screenBuffer());
  }
  if (handler) handler(status);  // a test handler throws and never comes back
  std::exit(status);
}

}  // namespace kinlex
