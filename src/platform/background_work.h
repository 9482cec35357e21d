// One piece of plain computing run on a thread of its own while the
// program's thread goes on with work of its own: a phase's file work and
// its screens on the program's thread, the computing over the name table
// that comes after it on the other.
//
// The work never calls the file layer or the console, never ends the
// program and reports a failure by what it leaves for its caller, who shows
// it after waiting. It may work on the name table through the array store
// (which counts its changes), set the array request and workEntry and share
// its own work out with runParts (platform/work_threads.h): until it has
// waited, the program's thread touches none of these, nor the records the
// work writes. So every file call, screen and failure stays on the
// program's thread, in its order, and a run gives the same files and the
// same screens whether the work ran beside it or before it.
//
// When no thread can be had (one processor, a limit of one thread set by
// setWorkThreadLimit, a thread the system refuses), start does the work at
// once on the calling thread.
#pragma once

#include <functional>

namespace kinlex {

// At most one piece at a time, begun and waited for by one thread (the
// program's). The object waits for its work when it goes, so that a phase
// left by an exception (a test's end of the run, a crash the fault-injecting
// file system throws) never leaves work running over its records.
class BackgroundWork {
 public:
  BackgroundWork() = default;
  ~BackgroundWork() { wait(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Begins the work on the background thread, or does it now (see above).
  // Work begun by another object and not yet waited for is waited for first.
  void start(std::function<void()> work);
  // Returns when the work begun by start has returned; at once when there
  // is none.
  void wait();

 private:
  bool begun_ = false;
};

// Makes the background thread now when it is not made yet, for the reason
// startWorkThreads gives: the program calls it at its start.
void startBackgroundThread();

// Returns when no work runs on the background thread. Every end of the
// program calls it before anything of the run is freed or shown. Called by
// the work itself (which must not end the program), it returns at once
// instead of waiting for itself, and work begun from inside the work is
// done at once.
void awaitBackgroundWork();

// One piece of file work on a thread of its own, beside the program's
// thread and the background thread: the copies for the .ORG set made
// while the run goes on (rebuild/originals_ahead.h). Unlike BackgroundWork
// it uses the file layer, but only through a file system of its own, never
// the run's (whose handles and last error belong to the program's thread),
// and it touches no record but its own. It never ends the program, shows
// nothing and reports by what it leaves in its records, read after
// waiting. Such work is worth its thread only beside other work, so where
// no thread can be had (see above) start declines it and the caller does
// the work its own way.
class FileWorkBeside {
 public:
  FileWorkBeside() = default;
  ~FileWorkBeside() { wait(); }
  FileWorkBeside(const FileWorkBeside&) = delete;
  FileWorkBeside& operator=(const FileWorkBeside&) = delete;

  // Begins the work on the file-work thread and returns true; false, with
  // nothing begun, when no thread can be had or the thread is still busy
  // with work begun before (start never waits: the caller does the work
  // its own way instead).
  bool start(std::function<void()> work);
  // Returns when the work begun by start has returned; at once when there
  // is none.
  void wait();

 private:
  bool begun_ = false;
};

// Makes the file-work thread now when it is not made yet, as
// startBackgroundThread does for its own.
void startFileWorkThread();

}  // namespace kinlex
