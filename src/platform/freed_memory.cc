#include "platform/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kinlex {

void configureHeap() {
#if defined(__GLIBC__)
  // Large buffers (sort keys, the name file's image, the run's record) come
  // and go phase after phase. Kept at a fixed size, the C library's
  // threshold for mapping a buffer on its own hands the largest back to the
  // system when they are freed; left to rise with the first large buffer
  // freed, as it does by default, it keeps later ones in the heap, which
  // never shrinks below what is in use at its top (about 1.5 MB more at the
  // peak). At 2 MiB the many buffers of up to a megabyte and a half (the
  // sort's copy of the keys among them) reuse heap memory whose pages are
  // there already, instead of a fresh mapping whose every page must be
  // faulted in again: about 1 ms a run less than at 1 MiB, at the same
  // peak.
  mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
  // The buffers the background work allocates (platform/background_work.h)
  // come from the same heap as the rest of the run's: a heap of its own,
  // which the C library gives each thread by default, keeps what that work
  // frees away from the phases after it (0.4-0.5 MB more at the peak). The
  // threads allocate little and seldom, so they rarely wait on each other.
  mallopt(M_ARENA_MAX, 1);
  // Freed memory at the heap's top is kept, up to 4 MiB, instead of being
  // handed back as soon as 128 KiB of it is free: the phases free their
  // buffers and the next ones ask for as much again at once, and every page
  // handed back and asked for again costs a fault and its zeroing. At the
  // largest size a run takes some 800 faults fewer (1,361 against 2,178)
  // and 3-4 ms less; the real run's peak stays where it was, as the
  // buffers kept are the ones the next phases take. Where the program
  // wants the memory back, returnFreedMemory still hands back all of it.
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kinlex
