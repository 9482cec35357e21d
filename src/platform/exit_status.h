// The program's exit statuses, the same for every way a run can end, so a
// script can tell a finished run from a failure or a refusal.
#pragma once

namespace kinlex {

enum ExitStatus : int {
  // The run finished, or the user ended it with nothing changed (Esc at the
  // warning or the directory menu, Alt-F5 in a browser).
  kExitFinished = 0,
  // The program could not start: no usable terminal, a terminal too small,
  // a wrong command line.
  kExitCouldNotStart = 1,
  // The run stopped on a failure ("KINLEX has stopped."): a file operation
  // failed, the database is damaged or cannot be used, an internal error.
  kExitStopped = 2,
  // The run refused to go on and changed nothing: the directory is held by
  // another run, the database changed since it was loaded, the user
  // declined a notice.
  kExitRefused = 3,
};

// A run ended by signal n exits with 128 + n, as a shell reports it.
constexpr int exitStatusForSignal(int signal) { return 128 + signal; }

}  // namespace kinlex
