/*
 * Backs each fuzz input with real files in one per-process directory and a run state set up
 * afresh. The directory is made the first time its path is asked for, and the file helpers and the
 * state's data path all go through it. Constructing a FuzzRun empties both that directory and the
 * shared array store, so a target constructs it before writing input files or making the name
 * table. Two live at once would wipe each other's files and arrays.
 */
#include "fuzz/support/fuzz_run.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "store/virtual_array.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace kinlex::fuzz {
namespace {

constexpr const char* kScratchPrefix = "kinlex-fuzz-";

// A fuzzer that crashed could not remove its directory: the directories of
// processes that no longer run are removed before a new one is made.
void removeOrphans(const fs::path& base) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const std::string pid = name.substr(std::strlen(kScratchPrefix));
    // Only an all-digit suffix counts as a process number: kinlex-fuzz-412 is looked up,
    // kinlex-fuzz-41x is left alone.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!fs::exists("/proc/" + pid, error)) fs::remove_all(entry.path(), error);
  }
}

// Made on first use, named after the process, removed with its files when
// the process ends normally.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    removeOrphans(base);
    path_ = (base / (kScratchPrefix + std::to_string(getpid()))).string();
    // A reused process number can leave an old directory under this very name. removeOrphans keeps
    // it, since that number is running now, and create_directory returns false for an existing
    // directory, which would throw below.
    fs::remove_all(path_, error);
    if (!fs::create_directory(path_, error)) throw std::runtime_error("cannot make " + path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

ScratchDirectory& scratch() {
  static ScratchDirectory directory;
  return directory;
}

FileSystem& hostFiles() {
  static std::unique_ptr<FileSystem> files = makeHostFileSystem();
  return *files;
}

}  // namespace

const std::string& scratchDirectory() { return scratch().path(); }

void clearScratch() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(scratchDirectory(), error)) fs::remove_all(entry.path(), error);
}

void writeScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(scratchDirectory() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readScratchFile(const std::string& name) {
  std::ifstream in(scratchDirectory() + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool scratchFileExists(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(scratchDirectory() + "/" + name, error);
}

FuzzRun::FuzzRun(int enterKeys) {
  clearScratch();
  releaseAllArrays();
  workEntry = NameEntry{};
  arrayRequest = ArrayRequest{};
  initRunState(state);
  setRunPalette(state);
  state.files = &hostFiles();
  state.dataPath = testing::dosDirectory(scratchDirectory());
  for (int i = 0; i < enterKeys; ++i) console_.backend().pushKey(13);
}

FuzzRun::~FuzzRun() {
  // A phase that ended the program midway can leave the change list open.
  if (state.changeList.isOpen()) state.changeList.close();
  releaseAllArrays();
}

void createZeroedNameTable(RunState& state, int32_t count) {
  ArrayRequest create;
  create.elementSize = sizeof(NameEntry);
  // One more than count because entry 0 exists too: 15 names need elements 0 to 15.
  create.elementCount = count + 1;
  const NameEntry zero{};
  state.tableHandle = createArray(create, &zero);
  FUZZ_CHECK(state.tableHandle > 0);
  state.nameCount = count;
}

}  // namespace kinlex::fuzz
