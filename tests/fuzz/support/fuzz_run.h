// What every fuzz target needs around one input: a scratch database
// directory reused for the whole process, a fresh array store and work
// records, a headless console whose program end unwinds back into the
// target, and a run state on the host file system over the scratch
// directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "support/headless_console.h"

namespace kinlex::fuzz {

// The scratch directory (host path, no trailing slash), made once per
// process under /dev/shm when it exists, removed at process end.
const std::string& scratchDirectory();
// Removes every file the previous input left in the scratch directory.
void clearScratch();
void writeScratchFile(const std::string& name, std::string_view bytes);
// The whole file, or an empty string when it cannot be read.
std::string readScratchFile(const std::string& name);
bool scratchFileExists(const std::string& name);

// One input's run. Construction empties the scratch directory, frees every
// array slot, zeroes workEntry and arrayRequest, installs the console with
// `enterKeys` Enter presses for the phases that wait for a key, and fills
// the run state with DataPath on the scratch directory.
class FuzzRun {
 public:
  explicit FuzzRun(int enterKeys = 16);
  ~FuzzRun();
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;

  // Runs fn; true when it returned, false when it ended the program (a
  // phase that stops the run does that by design).
  template <typename Fn>
  bool run(Fn&& fn) {
    return testing::runUntilExit(fn) == -1;
  }

  RunState state;

 private:
  testing::HeadlessConsole console_;
};

// Makes state's name table: count entries after entry 0, all zero, and
// nameCount set to count; a table that cannot be made breaks an invariant.
void createZeroedNameTable(RunState& state, int32_t count);

// Reads a fuzz input front to back; past its end every read gives zeros.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t word() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  // Up to n bytes (fewer at the end of the input).
  std::string_view take(size_t n) {
    const size_t got = n < size_ - pos_ ? n : size_ - pos_;
    std::string_view part(reinterpret_cast<const char*>(data_ + pos_), got);
    pos_ += got;
    return part;
  }
  std::string_view rest() { return take(size_ - pos_); }
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A broken invariant: says which, then stops the fuzzer with a crash so
// that the input is kept as an artifact.
[[noreturn]] inline void invariantBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, what);
  __builtin_trap();
}

}  // namespace kinlex::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::kinlex::fuzz::invariantBroken(#condition, __FILE__, __LINE__))
