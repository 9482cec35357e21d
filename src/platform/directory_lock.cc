#include "platform/directory_lock.h"

#include <unistd.h>

#include <cstdio>

namespace kinlex {
namespace {

// The lock file's text: "KINLEX run, process 4711", padded to a fixed
// length so that it always replaces the whole text of an earlier run.
constexpr size_t kHolderTextLength = 40;

std::string holderText(long process) {
  std::string text = "KINLEX run, process " + std::to_string(process);
  text.resize(kHolderTextLength - 1, ' ');
  return text + "\n";
}

// The process number that the lock file's text names, 0 when it names none.
long readHolder(FileHandle& file) {
  char buffer[kHolderTextLength] = {};
  size_t got = 0;
  if (file.readAt(0, buffer, sizeof buffer, &got) != 0) return 0;
  const std::string text(buffer, got);
  const std::string label = "process ";
  const size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  long process = 0;
  for (size_t i = at + label.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (process > 100000000) return 0;
    process = process * 10 + (text[i] - '0');
  }
  return process;
}

}  // namespace

LockOutcome DirectoryLock::acquire(FileSystem& fs, const std::string& dataPath) {
  release();
  directory_ = dataPath;
  holder_ = 0;
  // Update never empties the file: a directory that another run holds keeps
  // its lock file exactly as it is.
  std::unique_ptr<FileHandle> file = fs.open(dataPath + kLockFile, OpenMode::Update);
  if (!file) {
    failure_ = fs.lastError();
    return LockOutcome::Failed;
  }
  bool acquired = false;
  if (file->tryLock(&acquired) != 0) {
    failure_ = fs.lastError();
    return LockOutcome::Failed;
  }
  if (!acquired) {
    holder_ = readHolder(*file);
    return LockOutcome::Held;
  }
  const std::string text = holderText(static_cast<long>(::getpid()));
  if (file->writeAt(0, text.data(), text.size()) != 0) {
    failure_ = fs.lastError();
    return LockOutcome::Failed;
  }
  file_ = std::move(file);
  return LockOutcome::Acquired;
}

void DirectoryLock::release() {
  // Closing the handle ends the lock; a failure to close cannot keep it.
  if (file_) file_->close();
  file_.reset();
}

std::string heldDirectoryMessage(const std::string& dataPath, long holderProcess) {
  std::string text = "The directory " + dataPath + " is in use by another run of KINLEX";
  if (holderProcess > 0) text += " (process " + std::to_string(holderProcess) + ")";
  return text + ".";
}

LockState queryDirectoryLock(FileSystem& fs, const std::string& dataPath, long* holder) {
  *holder = 0;
  const std::string name = dataPath + kLockFile;
  if (!fs.fileExists(name)) return LockState::Free;
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::ReadOwn);
  if (!file) return LockState::Unknown;
  bool locked = false;
  if (file->lockedElsewhere(&locked) != 0) return LockState::Unknown;
  if (!locked) return LockState::Free;
  *holder = readHolder(*file);
  return LockState::Held;
}

}  // namespace kinlex
