/*
 * The handler only stores the signal's number; ordinary code later ends the program through
 * actOnTerminationSignal, once no hold is left. A second signal before that replaces the first.
 */
#include "platform/signals.h"

#include <csignal>

#include "platform/exit_status.h"
#include "platform/program_exit.h"

namespace kinlex {
namespace {

volatile sig_atomic_t pendingSignal = 0;
// Holds nest: after two holds, a pending signal waits for the second release.
int holdDepth = 0;

void onTerminationSignal(int signal) { pendingSignal = signal; }

}  // namespace

void installTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked key read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int pendingTerminationSignal() { return pendingSignal; }

void actOnTerminationSignal() {
  if (pendingSignal != 0 && holdDepth == 0) exitProgram(exitStatusForSignal(pendingSignal));
}

void holdTerminationSignals() { ++holdDepth; }

void releaseTerminationSignals() {
  if (holdDepth > 0) --holdDepth;
  actOnTerminationSignal();
}

}  // namespace kinlex
