// kinlex [directory]: cleans up the names of a genealogy database.
#include <malloc.h>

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
#include "platform/host_file_system.h"
#include "platform/terminal_startup.h"
#include "platform/work_threads.h"

int main(int argc, char** argv) {
  // Large buffers (sort keys, the name file's image, the run's record) come
  // and go phase after phase. Kept at a fixed size, the C library's
  // threshold for mapping a buffer on its own hands the largest back to the
  // system when they are freed; left to rise with the first large buffer
  // freed, as it does by default, it keeps later ones in the heap, which
  // never shrinks below what is in use at its top (about 1.5 MB more at the
  // peak). At 1 MiB the many buffers of a few hundred kilobytes still reuse
  // heap memory whose pages are there already, instead of a fresh mapping
  // whose every page must be faulted in again (about 1,800 faults a run
  // fewer than at 128 KiB, for 0.1 MB more at the peak).
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  // The buffers the background work allocates (platform/background_work.h)
  // come from the same heap as the rest of the run's: a heap of its own,
  // which the C library gives each thread by default, keeps what that work
  // frees away from the phases after it (0.4-0.5 MB more at the peak). The
  // threads allocate little and seldom, so they rarely wait on each other.
  mallopt(M_ARENA_MAX, 1);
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
  const std::string typed = kinlex::utf8ToCp437(tail).value_or(tail);
  state.commandTail = kinlex::normalizeCommandTail(typed);
  // The screens show the tail upper-cased; the directory is found by the
  // spelling as typed, so that of two that differ only in case the one
  // named is taken.
  state.commandTailAsTyped = kinlex::withoutLeadingBlanks(typed);
  kinlex::run(state);
}
