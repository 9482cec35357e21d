// Threads of the program's own making (the work threads' helpers, the
// background thread): detached, with a stack of a chosen size and every
// signal blocked, since a signal must reach the program's thread, whose
// key read it interrupts.
#pragma once

#include <cstddef>

namespace kinlex {

// Starts `count` threads running run(argument k) for k = 0..count-1 (the
// number cast to a pointer), each with a stack of `stackBytes` (the
// system's default when it refuses the size). A new thread starts with its
// maker's signal mask: the calling thread blocks every signal while it
// makes them and has its own mask back after. Returns how many were
// started; it stops at the first the system refuses.
size_t startQuietThreads(void* (*run)(void*), size_t count, size_t stackBytes);

// The same for one thread given `argument` itself; true when it started.
bool startQuietThread(void* (*run)(void*), void* argument, size_t stackBytes);

}  // namespace kinlex
