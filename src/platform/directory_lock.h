// One run at a time per database directory. A run locks the directory by
// an operating-system lock on the file KINLEX.LCK in it, taken when the
// directory is chosen and held until the program ends: the system drops it
// when the process ends, however it ends, so a crashed run never leaves the
// directory locked. The file names the holding process for the message a
// second run shows; it stays in the directory (removing it would let two
// runs lock two different files of the one name).
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kinlex {

constexpr const char* kLockFile = "KINLEX.LCK";

enum class LockOutcome {
  Acquired,  // this run holds the directory
  Held,      // another run holds it; nothing in the directory was changed
  Failed,    // the lock file could not be opened, locked or written (failure())
};

class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(DirectoryLock&&) = default;
  DirectoryLock& operator=(DirectoryLock&&) = default;

  // Locks the directory dataPath (a DOS directory ending in "\"), letting go
  // of a directory held before. Never waits for another run.
  LockOutcome acquire(FileSystem& fs, const std::string& dataPath);
  // Lets the directory go (the lock file stays).
  void release();
  bool held() const { return file_ != nullptr; }
  // The directory held, or the one last tried.
  const std::string& directory() const { return directory_; }
  // After Held: the process number the lock file names, 0 when it names none.
  long holderProcess() const { return holder_; }
  // After Failed: why.
  const FileError& failure() const { return failure_; }

 private:
  std::unique_ptr<FileHandle> file_;
  std::string directory_;
  long holder_ = 0;
  FileError failure_;
};

// "The directory C:\FAM\ is in use by another run of KINLEX (process 4711)."
std::string heldDirectoryMessage(const std::string& dataPath, long holderProcess);

enum class LockState { Free, Held, Unknown };

// Whether a run holds the directory, for a reader that must change nothing:
// takes no lock and creates no file (no lock file means no run). *holder
// gets the process number the file names when Held.
LockState queryDirectoryLock(FileSystem& fs, const std::string& dataPath, long* holder);

}  // namespace kinlex
