// headless_run DIR EDITS: one whole headless run on the database in DIR, in
// place, with EDITS scripted changes (see headless_pipeline.h). Built by
// scripts/byte_identity.sh against two builds of the program so that the
// files each writes can be compared byte for byte. Prints the run's counts;
// exits 3 when the program ends the run (the last screen goes to stderr).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../headless_pipeline.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/headless_backend.h"
// Built against older trees too, where makeHostFileSystem is declared in
// platform/file_system.h.
#if __has_include("platform/host_file_system.h")
#include "platform/host_file_system.h"
#endif
#include "platform/program_exit.h"
#include "platform/screen_buffer.h"

namespace {

[[noreturn]] void stopped(int status) {
  std::fprintf(stderr, "headless_run: the program ended with status %d; last screen:\n", status);
  for (int row = 1; row <= kinlex::kScreenRows; ++row)
    std::fprintf(stderr, "  |%s|\n", kinlex::screenBuffer().rowText(row).c_str());
  std::exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: headless_run DIR EDITS\n");
    return 2;
  }
  static kinlex::HeadlessBackend backend;
  kinlex::setConsoleBackend(&backend);
  kinlex::setExitHandler(stopped);
  std::unique_ptr<kinlex::FileSystem> files = kinlex::makeHostFileSystem("/");
  kinlex::RunState state;
  kinlex::initRunState(state);
  kinlex::setRunPalette(state);
  state.files = files.get();
  state.dataPath = std::string(argv[1]) + "\\";
  kinlex::bench::runPhases(state, std::atoi(argv[2]), [](const char*, auto&& fn) { fn(); });
  std::printf("changes %d kept %d replaced %d deleted %d dropped %d\n", state.changeCount, state.keptNameCount,
              state.summary.replaced, state.summary.deleted, state.summary.droppedUnused);
  kinlex::releaseAllArrays();
  return 0;
}
