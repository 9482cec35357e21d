// Zero-filled memory for large arrays. A piece of two megabytes or more is
// mapped on its own, and the whole 2 MiB blocks inside it are offered to the
// system as huge pages: the first touch of such a block is one fault
// instead of 512, which is most of what filling a fresh name table costs.
// The blocks lie wholly inside the piece, so no more memory is touched than
// the piece itself. Smaller pieces come from the ordinary heap.
#pragma once

#include <cstddef>

namespace kinlex {

// bytes of zeros, or nullptr when they cannot be had.
void* allocateZeroed(size_t bytes);
// Gives back a piece from allocateZeroed of the same size (nullptr: nothing).
void releaseZeroed(void* piece, size_t bytes);

// Asks the system for the pages of memory not yet touched, from its end
// back to its start, without writing them: for a thread beside one that
// fills the memory from its start, which then finds the pages there instead
// of waiting for each at its first touch (about 2 us a page here). Only
// advice: nothing is reported, and the contents are left as they are.
void prefaultPages(void* begin, size_t bytes);

}  // namespace kinlex
