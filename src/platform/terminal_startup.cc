#include "platform/terminal_startup.h"

#include <sys/ioctl.h>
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

struct TerminalSize {
  int width = 0;
  int height = 0;
};

// Looks the terminal type up without writing anything to the terminal.
// False when it is unknown or cannot address the cursor.
bool usableTerminalType(const char* type, TerminalSize* defaultSize) {
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) return false;
  bool usable = tigetstr("cup") != nullptr && tigetstr("cup") != reinterpret_cast<char*>(-1) &&
                tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  defaultSize->width = tigetnum("cols");
  defaultSize->height = tigetnum("lines");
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
  TerminalSize size;
  if (type == nullptr || *type == '\0' || !usableTerminalType(type, &size)) {
    *error = std::string("kinlex cannot use the terminal type \"") + (type ? type : "") + "\" (TERM).";
    return -1;
  }
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size.width = window.ws_col;
    size.height = window.ws_row;
  }
  if (size.width < kScreenColumns || size.height < kScreenRows) {
    *error = terminalTooSmallMessage(size.width, size.height);
    return -1;
  }
  installTerminationHandlers();
  static TerminalBackend backend;
  if (!backend.open(error)) return -1;
  setConsoleBackend(&backend);
  return 0;
}

}  // namespace kinlex
