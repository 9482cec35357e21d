#include "platform/zeroed_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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

}  // namespace
}  // namespace kinlex
