// headless_run DIR EDITS: one whole headless run on the database in DIR, in
// place, with EDITS scripted changes (see headless_pipeline.h). Built by
// scripts/byte_identity.sh against two builds of the program so that the
// files each writes can be compared byte for byte, and by the benchmark
// build so that scripts/process_timing.py can time a run as a whole process.
// Prints the run's counts; exits 3 when the program ends the run (the last
// screen goes to stderr).
// headless_run --copy FROM TO: the floor a run is measured against, in a
// process of the same program: reads the three database files of FROM and
// writes them into TO as new files, each forced to disk, then TO itself.
// headless_run --file-work DIR first|later: the file work a run on DIR has
// to do whatever its processing costs, with the database's own bytes and no
// processing, in the program's order: the three new files (and for a first
// run the three copies of the originals) written with their writeback
// started every megabyte, the copies forced to disk, a journal's draft
// written, the new files forced to disk, then the draft, the renames that put the new files in
// place and keep the old ones, the journal removed, the directory forced to
// disk after the journal is in place, after the renames and after its
// removal. Shows how much of
// a run's time against the copy is the disk's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// A tree whose phases run work beside each other (KINLEX_PIPELINE_BESIDE,
// from the pipeline's header) sets the heap up and makes its threads at the
// start, as its program does; older trees, built by the byte-identity
// runner, did neither here.
#if KINLEX_PIPELINE_BESIDE
#include "platform/background_work.h"
#include "platform/freed_memory.h"
#include "platform/work_threads.h"
#endif

namespace {

[[noreturn]] void stopped(int status) {
  std::fprintf(stderr, "headless_run: the program ended with status %d; last screen:\n", status);
  for (int row = 1; row <= kinlex::kScreenRows; ++row)
    std::fprintf(stderr, "  |%s|\n", kinlex::screenBuffer().rowText(row).c_str());
  std::exit(3);
}

[[noreturn]] void copyFailed(const std::string& what, const std::string& path) {
  std::perror(("headless_run: " + what + " " + path).c_str());
  std::exit(1);
}

void syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::fsync(fd) != 0) copyFailed("fsync", directory);
  ::close(fd);
}

int copyDatabase(const std::string& from, const std::string& to) {
  static char buffer[1 << 20];
  for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    const int in = ::open(source.c_str(), O_RDONLY);
    if (in < 0) copyFailed("open", source);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) copyFailed("create", target);
    for (;;) {
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0) copyFailed("read", source);
      if (got == 0) break;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
        if (put < 0) copyFailed("write", target);
        done += put;
      }
    }
    if (::fsync(out) != 0) copyFailed("fsync", target);
    if (::close(out) != 0) copyFailed("close", target);
    ::close(in);
  }
  syncDirectory(to);
  return 0;
}

// Read straight into a string of the file's length, so that the floor
// is not charged for growing it.
std::string readWhole(const std::string& path) {
  const int in = ::open(path.c_str(), O_RDONLY);
  if (in < 0) copyFailed("open", path);
  struct stat info {};
  if (::fstat(in, &info) != 0) copyFailed("fstat", path);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::read(in, bytes.data() + done, bytes.size() - done);
    if (got < 0) copyFailed("read", path);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(in);
  return bytes;
}

// Written as the program writes a new file: runs of up to 128 KiB, the
// disk's writeback started every megabyte and for the rest at the end.
// Returns the open file, to be forced to disk with the others.
int writeStarted(const std::string& path, const std::string& bytes) {
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) copyFailed("create", path);
  size_t handedOn = 0;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(out, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 17));
    if (put < 0) copyFailed("write", path);
    done += static_cast<size_t>(put);
    if (done - handedOn >= (1 << 20) || done == bytes.size()) {
      ::sync_file_range(out, static_cast<off_t>(handedOn), static_cast<off_t>(done - handedOn),
                        SYNC_FILE_RANGE_WRITE);
      handedOn = done;
    }
  }
  return out;
}

void forceAndClose(int fd, const std::string& path) {
  if (::fsync(fd) != 0) copyFailed("fsync", path);
  if (::close(fd) != 0) copyFailed("close", path);
}

void moveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) copyFailed("rename", from);
}

int fileWork(const std::string& directory, bool firstRun) {
  const char* const stems[] = {"NAME2", "INDIV2", "MARR2"};
  std::string bytes[3];
  for (int k = 0; k < 3; ++k) bytes[k] = readWhole(directory + "/" + stems[k] + ".DAT");
  const std::string at = directory + "/";
  // As the program: the new files written by their phases, the copies of
  // the originals made and forced to disk, then the new files forced.
  int fresh[3];
  for (int k = 0; k < 3; ++k) fresh[k] = writeStarted(at + stems[k] + ".NEW", bytes[k]);
  if (firstRun) {
    int drafts[3];
    for (int k = 0; k < 3; ++k) drafts[k] = writeStarted(at + stems[k] + ".ORT", bytes[k]);
    for (int k = 0; k < 3; ++k) forceAndClose(drafts[k], at + stems[k] + ".ORT");
  }
  // The journal's draft written before the new files are forced, and
  // forced after them.
  const int draft = writeStarted(at + "KINLEX.JNT", std::string(256, 'j'));
  for (int k = 0; k < 3; ++k) forceAndClose(fresh[k], at + stems[k] + ".NEW");
  forceAndClose(draft, at + "KINLEX.JNT");
  moveFile(at + "KINLEX.JNT", at + "KINLEX.JNL");
  syncDirectory(directory);
  for (int k = 0; k < 3; ++k) {
    if (firstRun) moveFile(at + stems[k] + ".ORT", at + stems[k] + ".ORG");
    moveFile(at + stems[k] + ".DAT", at + stems[k] + ".OLD");
    moveFile(at + stems[k] + ".NEW", at + stems[k] + ".DAT");
  }
  syncDirectory(directory);
  if (::unlink((at + "KINLEX.JNL").c_str()) != 0) copyFailed("unlink", at + "KINLEX.JNL");
  syncDirectory(directory);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if KINLEX_PIPELINE_BESIDE
  // Timed as a process, a run must use the heap as the program does.
  kinlex::configureHeap();
#endif
  if (argc == 4 && std::string(argv[1]) == "--copy") return copyDatabase(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--file-work") return fileWork(argv[2], std::string(argv[3]) == "first");
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: headless_run DIR EDITS | headless_run --copy FROM TO"
                 " | headless_run --file-work DIR first|later\n");
    return 2;
  }
#if KINLEX_PIPELINE_BESIDE
  kinlex::startWorkThreads();
  kinlex::startBackgroundThread();
#endif
#if KINLEX_FILE_WORK_BESIDE
  kinlex::startFileWorkThread();
#endif
  static kinlex::HeadlessBackend backend;
  kinlex::setConsoleBackend(&backend);
  kinlex::setExitHandler(stopped);
  std::unique_ptr<kinlex::FileSystem> files = kinlex::makeHostFileSystem("/");
  kinlex::RunState state;
  kinlex::initRunState(state);
  kinlex::setRunPalette(state);
  state.files = files.get();
#if KINLEX_FILE_WORK_BESIDE
  state.filesBeside = [] { return kinlex::makeHostFileSystem("/"); };
#endif
  state.dataPath = std::string(argv[1]) + "\\";
  kinlex::bench::runPhases(state, std::atoi(argv[2]), [](const char*, auto&& fn) { fn(); });
  std::printf("changes %d kept %d replaced %d deleted %d dropped %d\n", state.changeCount, state.keptNameCount,
              state.summary.replaced, state.summary.deleted, state.summary.droppedUnused);
  kinlex::releaseAllArrays();
  return 0;
}
