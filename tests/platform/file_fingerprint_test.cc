#include "platform/file_fingerprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content_checksum.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

using testing::TempDir;

class FileFingerprintTest : public ::testing::Test {
 protected:
  FileFingerprintTest() : fs_(makeHostFileSystem("/")) {}
  void TearDown() override { ContentChecksum::limitLanesAtOnce(4); }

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

// Sizes about the checksum's 8-byte words, 64-byte stripes and 1 KiB rounds
// and the 64 and 128 KiB reads; one bit changed at the first, the last and the boundary bytes
// must change the checksum, the same bytes again must not.
TEST_F(FileFingerprintTest, OneBitChangedAnywhereChangesTheChecksum) {
  const std::vector<size_t> sizes = {1,    7,    8,     9,     15,    16,     17,     31,     32,    33,
                                     63,   64,   65,    100,   127,   128,    129,    1023,   1024,  1025,
                                     2047, 2048, 65535, 65536, 65537, 131071, 131072, 131073, 262149};
  for (size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string bytes = pattern(size);
    const uint64_t original = fingerprintOf(bytes).checksum;
    EXPECT_EQ(fingerprintOf(bytes).checksum, original);
    std::vector<size_t> places = {0, size / 2, size - 1};
    for (size_t boundary :
         {7u, 8u, 15u, 16u, 31u, 32u, 63u, 64u, 127u, 1023u, 1024u, 65535u, 65536u, 131071u, 131072u, 131073u})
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
  // Words that go into each other's lanes, pairs of words, whole stripes
  // of 64 bytes (near and far apart), and runs across stripes.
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

// Each word, mixed with its key, adds the product of its two halves to
// its lane: a word equal to its key, or with a half equal to that half of
// its key, adds a product of 0 whatever its other half holds. Such words,
// and the bytes before them, must still count, with every number of lanes
// at once.
TEST_F(FileFingerprintTest, NoWordWhoseProductVanishesWipesOutABitOfIt) {
  struct Word {
    size_t stripe, lane;
    uint64_t keep;  // the bits of the key the word takes
  };
  for (size_t lanes : {size_t{1}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE("lanes at once " + std::to_string(lanes));
    if (!ContentChecksum::limitLanesAtOnce(lanes)) continue;
    for (const Word& w : std::vector<Word>{{0, 0, ~uint64_t{0}},
                                           {1, 3, ~uint64_t{0}},
                                           {15, 7, 0xFFFFFFFFull},
                                           {16, 2, 0xFFFFFFFF00000000ull}}) {
      SCOPED_TRACE("stripe " + std::to_string(w.stripe) + " lane " + std::to_string(w.lane));
      std::string bytes = pattern(2048);
      const size_t at = 64 * w.stripe + 8 * w.lane;
      const uint64_t key = ContentChecksum::kStripeKeys[w.stripe % ContentChecksum::kRound + w.lane];
      for (int b = 0; b < 8; ++b) {
        const auto keyByte = static_cast<unsigned char>(key >> (8 * b));
        const auto keptBits = static_cast<unsigned char>(w.keep >> (8 * b));
        const auto own = static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)]);
        bytes[at + static_cast<size_t>(b)] = static_cast<char>((keyByte & keptBits) | (own & ~keptBits));
      }
      const uint64_t original = fingerprintOf(bytes).checksum;
      for (size_t place : {at, at + 3, at + 4, at + 7, at > 0 ? at - 1 : at + 8, size_t{0}}) {
        for (int bit : {0, 7}) {
          std::string changed = bytes;
          changed[place] = static_cast<char>(changed[place] ^ (1 << bit));
          EXPECT_NE(fingerprintOf(changed).checksum, original) << "byte " << place << " bit " << bit;
        }
      }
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
