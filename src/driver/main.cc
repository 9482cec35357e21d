// kinlex [directory]: cleans up the names of a genealogy database.
#include <cstdio>
#include <string>
#include <utility>

#include "driver/dialogs.h"
#include "driver/help_text.h"
#include "driver/restore_command.h"
#include "driver/run.h"
#include "platform/background_work.h"
#include "platform/cp437.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "platform/freed_memory.h"
#include "platform/host_file_system.h"
#include "platform/terminal_startup.h"
#include "platform/work_threads.h"

int main(int argc, char** argv) {
  kinlex::configureHeap();
  for (const auto& [option, kind] : {std::pair{"--restore", kinlex::RestoreKind::PreviousSet},
                                     std::pair{"--restore-original", kinlex::RestoreKind::OriginalSet}}) {
    if (argc < 2 || std::string(argv[1]) != option) continue;
    if (argc != 3) {
      std::fprintf(stderr, "kinlex: %s takes one directory.\nUsage: kinlex %s DIRECTORY\n", option, option);
      return kinlex::kExitCouldNotStart;
    }
    auto files = kinlex::makeHostFileSystem("/");
    return kinlex::runRestoreCommand(kind, argv[2], *files, stdout, stderr);
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  if (tail == "-h" || tail == "--help") {
    std::fputs(kinlex::helpText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? kinlex::kExitFinished : kinlex::kExitCouldNotStart;
  }
  if (tail == "--version") {
    std::printf("kinlex %s\n", KINLEX_VERSION);
    return 0;
  }

  // Before anything of the run is allocated: see startWorkThreads (about
  // 0.9 MB less at the peak than when the loading makes them).
  kinlex::startWorkThreads();
  kinlex::startBackgroundThread();
  kinlex::startFileWorkThread();
  std::string error;
  if (kinlex::startTerminalConsole(&error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kinlex::kExitCouldNotStart;
  }
  auto files = kinlex::makeHostFileSystem("/");
  kinlex::RunState state;
  state.files = files.get();
  state.filesBeside = [] { return kinlex::makeHostFileSystem("/"); };
  // The screen and the dialogs work in the PC character set; the file layer
  // finds the host's UTF-8 names from it. A tail the code page cannot hold
  // is kept as the shell gave it.
  const std::string typed = kinlex::utf8ToCp437(tail).value_or(tail);
  state.commandTail = kinlex::normalizeCommandTail(typed);
  // The screens show the tail upper-cased; the directory is found by the
  // spelling as typed, so that of two that differ only in case the one
  // named is taken.
  state.commandTailAsTyped = kinlex::withoutLeadingBlanks(typed);
  kinlex::run(state);
}
