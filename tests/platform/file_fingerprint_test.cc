#include "platform/file_fingerprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

class FileFingerprintTest : public ::testing::Test {
 protected:
  FileFingerprintTest() : fs_(makeHostFileSystem("/")) {}

  FileFingerprint fingerprintOf(const std::string& bytes) {
    dir_.write("FILE.DAT", bytes);
    FileFingerprint fingerprint;
    EXPECT_EQ(takeFileFingerprint(*fs_, dir_.file("FILE.DAT"), &fingerprint), 0) << fs_->lastError().describe();
    EXPECT_TRUE(fingerprint.taken);
    EXPECT_EQ(fingerprint.size, bytes.size());
    return fingerprint;
  }

  static std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 24);
    }
    return bytes;
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

// Sizes about the checksum's 8-, 16- and 64-byte steps and the 64 and 128 KiB
// reads; one bit changed at the first, the last and the boundary bytes
// must change the checksum, the same bytes again must not.
TEST_F(FileFingerprintTest, OneBitChangedAnywhereChangesTheChecksum) {
  const std::vector<size_t> sizes = {1,  7,   8,   9,   15,  16,    17,    31,    32,     33,     63,     64,
                                     65, 100, 127, 128, 129, 65535, 65536, 65537, 131071, 131072, 131073, 262149};
  for (size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string bytes = pattern(size);
    const uint64_t original = fingerprintOf(bytes).checksum;
    EXPECT_EQ(fingerprintOf(bytes).checksum, original);
    std::vector<size_t> places = {0, size / 2, size - 1};
    for (size_t boundary : {7u, 8u, 15u, 16u, 31u, 32u, 63u, 64u, 127u, 65535u, 65536u, 131071u, 131072u, 131073u})
      if (boundary < size) places.push_back(boundary);
    for (size_t place : places)
      for (int bit : {0, 7}) {
        SCOPED_TRACE("byte " + std::to_string(place) + " bit " + std::to_string(bit));
        std::string changed = bytes;
        changed[place] = static_cast<char>(changed[place] ^ (1 << bit));
        EXPECT_NE(fingerprintOf(changed).checksum, original);
      }
  }
}

// What a damaged or carelessly written file may differ in without a single
// new byte: records swapped, a block moved, zeros in another length.
TEST_F(FileFingerprintTest, TheSameBytesInAnotherOrderOrLengthDiffer) {
  const std::string bytes = pattern(4096);
  const uint64_t original = fingerprintOf(bytes).checksum;
  struct Swap {
    size_t first, second, length;
  };
  // Words within a lane's 16 bytes, the 16 bytes of two lanes, whole
  // stripes of 64 bytes (near and far apart), and runs across stripes.
  for (const Swap& swap : std::vector<Swap>{{0, 8, 8},
                                            {0, 16, 16},
                                            {0, 32, 8},
                                            {0, 32, 32},
                                            {0, 64, 64},
                                            {128, 4032, 64},
                                            {64, 2048, 92},
                                            {4000, 4088, 8}}) {
    SCOPED_TRACE("swap at " + std::to_string(swap.first) + " and " + std::to_string(swap.second));
    std::string changed = bytes;
    for (size_t i = 0; i < swap.length; ++i) std::swap(changed[swap.first + i], changed[swap.second + i]);
    ASSERT_NE(changed, bytes);
    EXPECT_NE(fingerprintOf(changed).checksum, original);
  }
  std::vector<uint64_t> zeros;
  for (size_t size : {0u, 1u, 8u, 31u, 32u, 33u, 64u}) zeros.push_back(fingerprintOf(std::string(size, '\0')).checksum);
  for (size_t i = 0; i < zeros.size(); ++i)
    for (size_t j = i + 1; j < zeros.size(); ++j) EXPECT_NE(zeros[i], zeros[j]) << i << " " << j;
}

// Each lane multiplies its state and first word by its second word, with
// a constant mixed into each. Second words that make that factor 0 or 1
// (the constant, and it with the low bit turned) must not wipe out what
// came before them.
TEST_F(FileFingerprintTest, NoSecondWordWipesOutTheBytesBeforeIt) {
  constexpr uint64_t kSecondKey = 0xE7037ED1A0B428DBull;
  for (uint64_t factor : {uint64_t{0}, uint64_t{1}}) {
    SCOPED_TRACE(factor);
    std::string bytes = pattern(256);
    const uint64_t second = kSecondKey ^ factor;
    for (size_t stripe : {size_t{0}, size_t{64}}) {
      for (int b = 0; b < 8; ++b) bytes[stripe + 8 + static_cast<size_t>(b)] = static_cast<char>(second >> (8 * b));
    }
    const uint64_t original = fingerprintOf(bytes).checksum;
    for (size_t place : {size_t{0}, size_t{7}, size_t{64}, size_t{71}}) {
      SCOPED_TRACE(place);
      std::string changed = bytes;
      changed[place] = static_cast<char>(changed[place] ^ 1);
      EXPECT_NE(fingerprintOf(changed).checksum, original);
    }
  }
}

TEST_F(FileFingerprintTest, AFingerprintTakenTwiceOfAnUnchangedFileShowsNoDifference) {
  dir_.write("FILE.DAT", pattern(70000));
  FileFingerprint first, second;
  ASSERT_EQ(takeFileFingerprint(*fs_, dir_.file("FILE.DAT"), &first), 0);
  ASSERT_EQ(takeFileFingerprint(*fs_, dir_.file("FILE.DAT"), &second), 0);
  EXPECT_EQ(fingerprintDifference(first, second), "");
  second.checksum ^= 1;
  EXPECT_EQ(fingerprintDifference(first, second), "its contents differ");
}

}  // namespace
}  // namespace kinlex
