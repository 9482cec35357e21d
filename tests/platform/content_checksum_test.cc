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
