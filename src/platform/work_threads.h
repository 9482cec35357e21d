// Work that falls into parts, run on a few threads at once.
//
// A part must touch only memory no other part of the same call touches, and
// must not end the program, use the file layer, the console or the array
// store, or allocate much: it is plain computing over buffers its caller
// owns. Then the result is the same whatever the number of threads, and a
// run of the program is as repeatable as on one thread.
//
// The helper threads are made by startWorkThreads or else at the first call
// that can use them, and live as long as the process, waiting between calls. They block every signal,
// so that a signal always reaches the program's own thread (a key read it
// interrupts, a termination it must act on). When a helper cannot be made,
// the calling thread does the parts alone.
#pragma once

#include <cstdint>
#include <functional>

namespace kinlex {

// The threads runParts uses at most, the caller's included: a few, never
// more than the processors the process may run on (its affinity mask), and
// never more than the limit set.
uint32_t workThreadCount();

// Sets that limit (at least 1). Tests run the same work on one thread and
// on several, to compare.
void setWorkThreadLimit(uint32_t threads);

// Makes the helpers now when they are not made yet. The program calls it
// at its start, so that the little memory making them takes from the heap
// (their records, each thread's own variables) lies below everything the
// phases allocate: made in the middle of a run, it would stay on top of the
// heap and keep the memory freed under it from going back to the system.
void startWorkThreads();

// Calls part(k) once for every k of 0..parts-1, the calling thread taking
// parts too, and returns when all of them have returned. The program's
// thread calls it, or background work (platform/background_work.h) does
// while the program's thread does not; a call made while another thread's
// call has the helpers, or from inside a part, runs its parts on the
// calling thread.
void runParts(uint32_t parts, const std::function<void(uint32_t)>& part);

// Calls range(from, to) for the positions from..to-1 of 0..count-1, every
// position once, in parts of about perPart positions (at least 1) run as
// runParts runs them; a count that fits one part is one call on this
// thread, with no helper woken.
void runRanges(uint32_t count, uint32_t perPart, const std::function<void(uint32_t, uint32_t)>& range);

}  // namespace kinlex
