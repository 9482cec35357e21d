// How the program uses the C library's heap: set up once at its start, and
// memory the program has freed handed back to the system.
#pragma once

namespace kinlex {

// Sets the C library's heap up for the program; called first thing, before
// anything is allocated.
void configureHeap();

// The C library keeps the pieces of its heap that were freed, resident, for
// later allocations; where pieces in use lie above them the heap cannot
// shrink. This gives every whole page of them back, so that the resident
// size falls to what is in use. Costs a walk over the heap's free pieces.
void returnFreedMemory();

}  // namespace kinlex
