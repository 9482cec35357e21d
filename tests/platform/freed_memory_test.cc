#include "platform/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace kinlex {
namespace {

// Resident pages of this process, from /proc (0 when it cannot be read).
long residentPages() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  long size = 0;
  long resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident : 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Pieces freed below one still in use stay resident in the heap until they
// are given back: 8 MB of them, freed, must leave the resident size once
// returnFreedMemory has run.
TEST(FreedMemoryTest, FreedHeapPiecesBelowAPieceInUseLeaveTheResidentSize) {
  if (kOwnAllocator || residentPages() == 0) GTEST_SKIP() << "the heap is not the C library's, or /proc is not there";
  constexpr size_t kPiece = 64 * 1024;  // below any mmap threshold: from the heap
  constexpr size_t kPieces = 128;
  std::vector<char*> pieces;
  for (size_t i = 0; i < kPieces; ++i) {
    char* piece = static_cast<char*>(std::malloc(kPiece));
    ASSERT_NE(piece, nullptr);
    std::memset(piece, 1, kPiece);
    pieces.push_back(piece);
  }
  // Held above them, so that the heap's top cannot simply be cut off.
  char* above = static_cast<char*>(std::malloc(kPiece));
  ASSERT_NE(above, nullptr);
  std::memset(above, 1, kPiece);
  for (char* piece : pieces) std::free(piece);
  const long before = residentPages();
  returnFreedMemory();
  const long after = residentPages();
  std::free(above);
  const long pageBytes = 4096;
  EXPECT_GT(before - after, static_cast<long>(kPiece * kPieces / 2) / pageBytes)
      << "resident pages before " << before << ", after " << after;
}

// Set up as the program sets it, the heap keeps a buffer freed at its top
// resident for the next one instead of handing its pages back: 1.5 MiB
// (below the threshold for mapping a buffer on its own) freed must leave
// nearly every page of it resident, and returnFreedMemory still hands them
// back.
TEST(FreedMemoryTest, ABufferFreedAtTheHeapsTopStaysForTheNextUntilGivenBack) {
  if (kOwnAllocator || residentPages() == 0) GTEST_SKIP() << "the heap is not the C library's, or /proc is not there";
  configureHeap();
  constexpr size_t kBuffer = 1536 * 1024;
  constexpr long kPages = static_cast<long>(kBuffer / 4096);
  returnFreedMemory();
  char* buffer = static_cast<char*>(std::malloc(kBuffer));
  ASSERT_NE(buffer, nullptr);
  // Only a buffer at the top of the heap would be handed back when freed.
  const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
  const auto end = reinterpret_cast<uintptr_t>(buffer + kBuffer);
  if (end > top || top - end > 256 * 1024) {
    std::free(buffer);
    GTEST_SKIP() << "the buffer does not lie at the heap's top";
  }
  std::memset(buffer, 1, kBuffer);
  const long touched = residentPages();
  std::free(buffer);
  const long freed = residentPages();
  EXPECT_LT(touched - freed, kPages / 8) << "resident pages with the buffer " << touched << ", freed " << freed;
  returnFreedMemory();
  const long givenBack = residentPages();
  EXPECT_GT(freed - givenBack, kPages / 2) << "resident pages freed " << freed << ", given back " << givenBack;
}

}  // namespace
}  // namespace kinlex
