#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/background_work.h"
#include "platform/console.h"

namespace kinlex {
namespace {
ExitHandler handler = nullptr;
std::string epilogue;
std::function<std::string()> exitCleanup;
}  // namespace

ExitHandler setExitHandler(ExitHandler h) {
  ExitHandler previous = handler;
  handler = h;
  return previous;
}

void setExitEpilogue(const std::string& line) { epilogue = line; }

void setExitCleanup(std::function<std::string()> cleanup) { exitCleanup = std::move(cleanup); }

std::string runExitCleanup() {
  if (!exitCleanup) return "";
  // Cleared first: the cleanup runs once, even when it ends the program.
  const std::function<std::string()> cleanup = std::move(exitCleanup);
  exitCleanup = nullptr;
  return cleanup();
}

void exitProgram(int status) {
  // Work still running beside the program's thread is over the run's
  // records, which the end frees: it finishes first.
  awaitBackgroundWork();
  // Nothing is left to show its failures: the next start tidies up.
  runExitCleanup();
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
