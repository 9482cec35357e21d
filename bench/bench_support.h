// Pieces the benchmark programs share: a headless console that ends the
// process loudly when the program under measurement tries to end, a
// scratch directory on the real disk, and whole-file writes through the
// file layer.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/headless_backend.h"
#include "platform/host_file_system.h"
#include "platform/program_exit.h"
#include "platform/screen_buffer.h"
#include "run/name_entry.h"
#include "run/run_state.h"
#include "store/virtual_array.h"

namespace kinlex::bench {

// A phase that ends the run in a benchmark means a failure (a file error,
// a key awaited with none scripted): the last screen goes to stderr and the
// process stops with status 3, so a broken run never shows as a timing.
[[noreturn]] inline void benchmarkExit(int status) {
  std::fprintf(stderr, "benchmark stopped: the program ended with status %d; last screen:\n", status);
  for (int row = 1; row <= kScreenRows; ++row) std::fprintf(stderr, "  |%s|\n", screenBuffer().rowText(row).c_str());
  std::exit(3);
}

inline HeadlessBackend& headlessConsole() {
  static HeadlessBackend backend;
  static const bool installed = [] {
    setConsoleBackend(&backend);
    setExitHandler(benchmarkExit);
    return true;
  }();
  (void)installed;
  return backend;
}

// A fresh directory under KINLEX_BENCH_DIR (or the system's temporary
// directory), removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("KINLEX_BENCH_DIR");
    std::string pattern =
        (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "kinlex-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(3);
    }
    path_ = buffer.data();
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The directory as the program forms file names from it.
  std::string dataPath() const { return path_ + "\\"; }
  // Removes every file in the directory.
  void empty() const {
    for (const auto& item : std::filesystem::directory_iterator(path_)) std::filesystem::remove(item.path());
  }

 private:
  std::string path_;
};

inline FileSystem& hostFiles() {
  static std::unique_ptr<FileSystem> files = makeHostFileSystem("/");
  return *files;
}

[[noreturn]] inline void fileFailure(FileSystem& fs) {
  std::fprintf(stderr, "benchmark stopped: %s\n", fs.lastError().describe().c_str());
  std::exit(3);
}

// Writes the bytes as the whole file (created or emptied) and forces them to
// disk; any failure stops the process.
inline void writeWholeFile(const std::string& name, const void* data, size_t size) {
  FileSystem& fs = hostFiles();
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::Truncate);
  if (!file || file->writeAt(0, data, size) != 0 || file->sync() != 0 || file->close() != 0) fileFailure(fs);
}

inline std::vector<uint8_t> readWholeFile(const std::string& name) {
  FileSystem& fs = hostFiles();
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::Read);
  uint64_t size = 0;
  if (!file || file->size(&size) != 0) fileFailure(fs);
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  if (file->readAt(0, bytes.data(), bytes.size(), &got) != 0 || got != bytes.size() || file->close() != 0)
    fileFailure(fs);
  return bytes;
}

// A run state as the start-up dialogs leave it: standard windows, palette,
// host file system, the directory chosen, rules off.
inline void prepareRunState(RunState& state, const std::string& dataPath) {
  state = RunState{};
  initRunState(state);
  setRunPalette(state);
  state.files = &hostFiles();
  // As the program: the copies for the .ORG set made beside the run.
  state.filesBeside = [] { return makeHostFileSystem("/"); };
  state.dataPath = dataPath;
}

// The run's name table as `names` zero entries after entry 0, as loading
// leaves it before the names are stored; a failure of the store stops the
// benchmark.
inline void createNameTable(RunState& state, int32_t names) {
  ArrayRequest request;
  request.elementSize = sizeof(NameEntry);
  request.elementCount = names + 1;
  const NameEntry zero{};
  state.tableHandle = createArray(request, &zero);
  if (state.tableHandle <= 0) {
    std::fprintf(stderr, "benchmark stopped: createArray returned %d\n", state.tableHandle);
    std::exit(3);
  }
  state.nameCount = names;
}

// Entry `index` of the run's name table; a failure stops the benchmark.
inline void storeNameEntry(const RunState& state, int32_t index, const NameEntry& entry) {
  if (storeElement(state.tableHandle, index, &entry) != 0) {
    std::fprintf(stderr, "benchmark stopped: storeElement failed at %d\n", index);
    std::exit(3);
  }
}

}  // namespace kinlex::bench
