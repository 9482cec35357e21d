#include "platform/zeroed_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace kinlex {
namespace {

constexpr size_t kBlock = size_t{2} << 20;

// Pieces below, at and above the size that is mapped on its own: each comes
// zero-filled, holds what is written at its first and last byte, and a
// mapped piece begins on a 2 MiB block (so that its blocks can be huge
// pages). Several are held at once, so none overlaps another.
TEST(ZeroedMemoryTest, PiecesOfEverySizeAreZeroWritableAndApart) {
  const size_t sizes[] = {0, 1, 4096, kBlock - 1, kBlock, kBlock + 1, 3407900, 2 * kBlock, 2 * kBlock + 4095};
  void* pieces[std::size(sizes)] = {};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const size_t size = sizes[i];
    SCOPED_TRACE(size);
    auto* bytes = static_cast<uint8_t*>(allocateZeroed(size));
    ASSERT_NE(bytes, nullptr);
    pieces[i] = bytes;
    bool allZero = true;
    for (size_t b = 0; b < size; ++b) allZero = allZero && bytes[b] == 0;
    EXPECT_TRUE(allZero);
    if (size >= kBlock) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % kBlock, 0u);
    }
    if (size > 0) {
      bytes[size - 1] = static_cast<uint8_t>(i + 101);
      bytes[0] = static_cast<uint8_t>(i + 1);  // the same byte when size is 1
    }
  }
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const size_t size = sizes[i];
    if (size == 0) continue;
    SCOPED_TRACE(size);
    const auto* bytes = static_cast<const uint8_t*>(pieces[i]);
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(i + 1));
    EXPECT_EQ(bytes[size - 1], static_cast<uint8_t>(size == 1 ? i + 1 : i + 101));
  }
  for (size_t i = 0; i < std::size(sizes); ++i) releaseZeroed(pieces[i], sizes[i]);
}

// A piece given back and had again comes zero-filled again, whatever was
// written in it.
TEST(ZeroedMemoryTest, AHeldAgainPieceIsZeroAgain) {
  for (size_t size : {size_t{100}, 3 * kBlock}) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 2; ++round) {
      auto* bytes = static_cast<uint8_t*>(allocateZeroed(size));
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(bytes[size / 2], 0);
      EXPECT_EQ(bytes[size - 1], 0);
      std::memset(bytes, 0xA5, size);
      releaseZeroed(bytes, size);
    }
  }
  releaseZeroed(nullptr, 3 * kBlock);  // nothing to give back
}

// Pages not yet touched, asked for while another thread fills more of the
// piece from where the bytes written before end: every byte is what was
// written or zero, and (where the system takes the request) every page is
// there afterwards. The piece and the range asked for need not begin or end
// on a page.
TEST(ZeroedMemoryTest, PagesAskedForBesideAFillingKeepWhatIsWritten) {
  const auto pattern = [](size_t b) { return static_cast<uint8_t>(b * 7 + 1); };
  for (const size_t size : {size_t{5000}, kBlock + 12345, size_t{3407900}}) {
    for (const size_t offset : {size_t{0}, size_t{100}}) {
      SCOPED_TRACE(std::to_string(size) + " bytes from " + std::to_string(offset));
      auto* bytes = static_cast<uint8_t*>(allocateZeroed(size));
      ASSERT_NE(bytes, nullptr);
      const size_t before = size / 4;
      const size_t filled = size / 2;
      for (size_t b = 0; b < before; ++b) bytes[b] = pattern(b);
      std::thread filling([&] {
        for (size_t b = before; b < filled; ++b) bytes[b] = pattern(b);
      });
      prefaultPages(bytes + offset, size - offset);
      filling.join();
#ifdef MADV_POPULATE_WRITE
      // Looked at before any byte is read: a read would map the pages too.
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes + offset) + page - 1) / page * page;
      const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + size) / page * page;
      if (to > from && madvise(reinterpret_cast<void*>(from), page, MADV_POPULATE_WRITE) == 0) {
        std::vector<unsigned char> resident((to - from) / page);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
        size_t absent = 0;
        for (unsigned char r : resident) absent += (r & 1) == 0;
        EXPECT_EQ(absent, 0u);
      }
#endif
      bool kept = true;
      for (size_t b = 0; b < size; ++b) kept = kept && bytes[b] == (b < filled ? pattern(b) : 0);
      EXPECT_TRUE(kept);
      releaseZeroed(bytes, size);
    }
  }
}

}  // namespace
}  // namespace kinlex
