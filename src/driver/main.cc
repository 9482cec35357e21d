// kinlex [directory]: cleans up the names of a genealogy database.
#include <cstdio>
#include <string>

#include "driver/dialogs.h"
#include "driver/run.h"
#include "platform/cp437.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "platform/terminal_startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: kinlex [DIRECTORY]\n"
    "Cleans up the names of a genealogy database (NAME2.DAT, INDIV2.DAT, MARR2.DAT)\n"
    "in DIRECTORY, or in a directory chosen from a menu.  Make a backup first.\n"
    "The previous files are kept as NAME2.OLD, INDIV2.OLD and MARR2.OLD.\n"
    "Needs a terminal of at least 80 columns and 25 rows.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  if (tail == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (tail == "--version") {
    std::printf("kinlex %s\n", KINLEX_VERSION);
    return 0;
  }

  std::string error;
  if (kinlex::startTerminalConsole(&error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kinlex::kExitCouldNotStart;
  }
  auto files = kinlex::makeHostFileSystem("/");
  kinlex::RunState state;
  state.files = files.get();
  // The screen and the dialogs work in the PC character set; the file layer
  // finds the host's UTF-8 names from it. A tail the code page cannot hold
  // is kept as the shell gave it.
  state.commandTail = kinlex::normalizeCommandTail(kinlex::utf8ToCp437(tail).value_or(tail));
  kinlex::run(state);
}
