#include "platform/terminal_startup.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/signals.h"
#include "platform/terminal_backend.h"

// term.h defines macros such as `lines` and `bell`; it is kept to this file.
#include <curses.h>
#include <term.h>

namespace kinlex {
namespace {

// Looks the terminal type up without writing anything to the terminal.
// False when it is unknown or cannot address the cursor.
bool usableTerminalType(const char* type) {
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) return false;
  bool usable = tigetstr("cup") != nullptr && tigetstr("cup") != reinterpret_cast<char*>(-1) &&
                tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  return usable;
}

}  // namespace

int startTerminalConsole(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "kinlex needs a terminal: its input and output must not be redirected.";
    return -1;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0' || !usableTerminalType(type)) {
    *error = std::string("kinlex cannot use the terminal type \"") + (type ? type : "") + "\" (TERM).";
    return -1;
  }
  installTerminationHandlers();
  static TerminalBackend backend;
  if (!backend.open(error)) return -1;
  setConsoleBackend(&backend);
  // A window too small shows so in the window until it is large enough; Esc
  // or Q there gives the terminal back with nothing done.
  if (!backend.waitUntilLargeEnough()) {
    *error = terminalTooSmallMessage(backend.windowColumns(), backend.windowRows());
    backend.shutdown(ScreenBuffer{});
    setConsoleBackend(nullptr);
    return -1;
  }
  return 0;
}

}  // namespace kinlex
