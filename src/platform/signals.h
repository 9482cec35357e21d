// SIGINT, SIGTERM and SIGHUP: noted by a flag handler and acted on at safe
// places (key waits, screen updates), so the terminal is always given back.
// While signals are held (the file replacement), they are kept pending and
// take effect when the hold ends.
#pragma once

namespace kinlex {

void installTerminationHandlers();
// The signal that arrived, or 0.
int pendingTerminationSignal();
// Ends the program (status 128 + signal) when a signal is pending and no
// hold is active.
void actOnTerminationSignal();
void holdTerminationSignals();
void releaseTerminationSignals();

}  // namespace kinlex
