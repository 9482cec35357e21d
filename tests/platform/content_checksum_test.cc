// The fingerprint's checksum fed a piece at a time: the pieces the bytes
// come in never change it, every byte and its place do, and it is the one
// takeFileFingerprint takes of the same bytes in a file.
#include "platform/content_checksum.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/file_fingerprint.h"
#include "platform/host_file_system.h"
#include "support/temp_dir.h"

namespace kinlex {
namespace {

uint64_t checksumInPieces(const std::string& bytes, const std::vector<size_t>& pieces) {
  ContentChecksum checksum;
  size_t at = 0;
  for (size_t k = 0; at < bytes.size(); ++k) {
    const size_t n = std::min(pieces[k % pieces.size()], bytes.size() - at);
    checksum.add(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n);
    at += n;
  }
  EXPECT_EQ(checksum.bytesAdded(), bytes.size());
  return checksum.value();
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  return bytes;
}

TEST(ContentChecksumTest, PiecesDoNotChangeItAndEveryByteDoes) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{100}, size_t{4096 + 7}}) {
    SCOPED_TRACE(size);
    const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
    const uint64_t whole = checksumInPieces(bytes, {bytes.size() + 1});
    for (const std::vector<size_t>& pieces : std::vector<std::vector<size_t>>{{1}, {7}, {31, 1}, {32}, {5, 64, 3}})
      EXPECT_EQ(checksumInPieces(bytes, pieces), whole);
    for (size_t at = 0; at < size; at += 1 + size / 9) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0x10);
      EXPECT_NE(checksumInPieces(changed, {13}), whole) << at;
    }
    EXPECT_NE(checksumInPieces(bytes + '\0', {13}), whole) << "one byte more";
  }
}

// Each number of lanes taken at once (the widest vector instructions,
// those of every 64-bit x86 processor, one lane at a time) in turn.
class ChecksumLanesTest : public ::testing::Test {
 protected:
  void TearDown() override { ContentChecksum::limitLanesAtOnce(4); }
};

// The same bytes in pieces of every size from 1 to 70 and of a few larger
// sizes, and in one piece, with every number of lanes at once: one value.
// The sizes end at and about a stripe (64 bytes) and a round (1 KiB).
TEST_F(ChecksumLanesTest, EveryNumberOfLanesAtOnceAndEveryPieceSizeGiveOneValue) {
  for (size_t size : {size_t{0}, size_t{63}, size_t{64}, size_t{65}, size_t{1023}, size_t{1024}, size_t{1025},
                      size_t{2048 + 64 * 3 + 5}, size_t{9000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = randomBytes(size, static_cast<unsigned>(size) + 3);
    ASSERT_TRUE(ContentChecksum::limitLanesAtOnce(1));
    const uint64_t whole = checksumInPieces(bytes, {bytes.size() + 1});
    for (size_t lanes : {size_t{1}, size_t{2}, size_t{4}}) {
      SCOPED_TRACE("lanes at once " + std::to_string(lanes));
      if (!ContentChecksum::limitLanesAtOnce(lanes)) continue;  // the processor has no such instructions
      EXPECT_EQ(checksumInPieces(bytes, {bytes.size() + 1}), whole);
      for (size_t piece = 1; piece <= 70; ++piece) EXPECT_EQ(checksumInPieces(bytes, {piece}), whole) << piece;
      for (const std::vector<size_t>& pieces :
           std::vector<std::vector<size_t>>{{1000}, {1024}, {1025, 63}, {4096}, {64, 960, 1, 2047}})
        EXPECT_EQ(checksumInPieces(bytes, pieces), whole);
    }
  }
}

// With every number of lanes at once: a bit turned in any byte about the
// stripes' and the rounds' ends, two equal stripes or rounds swapped, the
// bytes cut short at a stripe's or a round's end, all change the value.
TEST_F(ChecksumLanesTest, EveryByteAndThePlaceOfEveryStripeAndRoundCount) {
  const std::string bytes = randomBytes(4 * 1024 + 100, 77);
  for (size_t lanes : {size_t{1}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE("lanes at once " + std::to_string(lanes));
    if (!ContentChecksum::limitLanesAtOnce(lanes)) continue;
    const uint64_t original = checksumInPieces(bytes, {bytes.size()});
    std::vector<size_t> places = {0, bytes.size() - 1};
    for (size_t end : {size_t{64}, size_t{128}, size_t{960}, size_t{1024}, size_t{2048}, size_t{4096}})
      for (size_t place : {end - 9, end - 8, end - 5, end - 1, end, end + 3, end + 4, end + 8})
        places.push_back(place);
    for (size_t place : places)
      for (int bit : {0, 5, 7}) {
        std::string changed = bytes;
        changed[place] = static_cast<char>(changed[place] ^ (1 << bit));
        EXPECT_NE(checksumInPieces(changed, {bytes.size()}), original) << "byte " << place << " bit " << bit;
      }
    struct Swap {
      size_t first, second, length;
    };
    // Words beside each other (they go into each other's lanes), the
    // halves of a word, stripes within a round, stripes of two rounds at
    // the same place in each, whole rounds.
    for (const Swap& swap : std::vector<Swap>{{0, 8, 8},
                                              {16, 20, 4},
                                              {0, 64, 64},
                                              {64, 960, 64},
                                              {128, 1024 + 128, 64},
                                              {0, 1024, 1024},
                                              {1024, 3072, 1024}}) {
      std::string changed = bytes;
      for (size_t i = 0; i < swap.length; ++i) std::swap(changed[swap.first + i], changed[swap.second + i]);
      ASSERT_NE(changed, bytes);
      EXPECT_NE(checksumInPieces(changed, {bytes.size()}), original)
          << "swap at " << swap.first << " and " << swap.second;
    }
    std::vector<uint64_t> cut;
    for (size_t length : {size_t{0}, size_t{64}, size_t{1024}, size_t{2048}, size_t{4096}})
      cut.push_back(checksumInPieces(bytes.substr(0, length), {bytes.size()}));
    for (size_t i = 0; i < cut.size(); ++i) {
      EXPECT_NE(cut[i], original);
      for (size_t j = i + 1; j < cut.size(); ++j) EXPECT_NE(cut[i], cut[j]) << i << " " << j;
    }
    // A round, a stripe repeated: more than once.
    for (size_t length : {size_t{64}, size_t{1024}}) {
      const std::string part = bytes.substr(0, length);
      EXPECT_NE(checksumInPieces(part + part, {2048}), checksumInPieces(part, {2048})) << length;
    }
  }
}

TEST(ContentChecksumTest, IsTheChecksumOfTheFilesFingerprint) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> fs = makeHostFileSystem("/");
  for (size_t size : {size_t{0}, size_t{21}, size_t{(1 << 17) - 1}, size_t{(1 << 17) + 45}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = randomBytes(size, 9);
    dir.write("F.DAT", bytes);
    FileFingerprint fingerprint;
    ASSERT_EQ(takeFileFingerprint(*fs, dir.file("F.DAT"), &fingerprint), 0);
    EXPECT_EQ(checksumInPieces(bytes, {1 << 18}), fingerprint.checksum);
    EXPECT_EQ(checksumInPieces(bytes, {1000}), fingerprint.checksum);
  }
}

}  // namespace
}  // namespace kinlex
