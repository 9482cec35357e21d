// Holds SIGINT, SIGTERM and SIGHUP off while the database files are being
// replaced; a signal that arrives meanwhile takes effect when the hold ends.
#pragma once

#include "platform/signals.h"

namespace kinlex {

class TerminationSignalHold {
 public:
  TerminationSignalHold() { holdTerminationSignals(); }
  ~TerminationSignalHold() { release(); }
  TerminationSignalHold(const TerminationSignalHold&) = delete;
  TerminationSignalHold& operator=(const TerminationSignalHold&) = delete;
  // Ends the hold early (before a message that waits for a key); a pending
  // signal then ends the program.
  void release() {
    if (!held_) return;
    held_ = false;
    releaseTerminationSignals();
  }

 private:
  bool held_ = true;
};

}  // namespace kinlex
