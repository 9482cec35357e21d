#include "platform/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace kinlex {
namespace {

constexpr size_t kHugeBlock = size_t{2} << 20;

size_t roundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

}  // namespace

void* allocateZeroed(size_t bytes) {
  if (bytes < kHugeBlock) return std::calloc(1, bytes == 0 ? 1 : bytes);
  // Mapped one block longer than needed, then cut down to the part that
  // begins on a block.
  const size_t length = roundUp(bytes, kHugeBlock);
  void* mapped = mmap(nullptr, length + kHugeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* start = static_cast<uint8_t*>(mapped);
  const size_t head = roundUp(reinterpret_cast<uintptr_t>(start), kHugeBlock) - reinterpret_cast<uintptr_t>(start);
  uint8_t* piece = start + head;
  if (head > 0) munmap(start, head);
  if (head < kHugeBlock) munmap(piece + length, kHugeBlock - head);
  // Only advice: where the system has no huge page the piece keeps small ones.
#ifdef MADV_HUGEPAGE
  madvise(piece, bytes / kHugeBlock * kHugeBlock, MADV_HUGEPAGE);
#endif
  return piece;
}

void prefaultPages(void* begin, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Pieces of 64 pages from the end, so that the filling and this meet in
  // the middle rather than both at the start.
  constexpr size_t kPiece = size_t{256} << 10;
  constexpr size_t kPage = 4096;
  const auto first = roundUp(reinterpret_cast<uintptr_t>(begin), kPage);
  const auto end = (reinterpret_cast<uintptr_t>(begin) + bytes) / kPage * kPage;
  for (uintptr_t to = end; to > first;) {
    const uintptr_t from = to - first > kPiece ? to - kPiece : first;
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) return;
    to = from;
  }
#else
  (void)begin;
  (void)bytes;
#endif
}

void releaseZeroed(void* piece, size_t bytes) {
  if (piece == nullptr) return;
  if (bytes < kHugeBlock) {
    std::free(piece);
    return;
  }
  munmap(piece, roundUp(bytes, kHugeBlock));
}

}  // namespace kinlex
