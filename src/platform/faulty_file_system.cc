/*
 * Puts a checkpoint in front of another file system: nearly every call first goes through
 * intercept, which logs it, matches it against the faults and counts it if it changes the disk.
 * Only when intercept returns false does the inner file system run. Open files come back wrapped,
 * so their handles share the same log, faults and change counter. An inner refusal is reported
 * through innerFailed, which undoes the count and hands lastError back to the inner file system.
 */
#include "platform/faulty_file_system.h"

#include <cstring>
#include <memory>

namespace kinlex {

namespace {

// Folds ASCII letters only; other bytes must match exactly.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool nameMatches(const std::string& name, const std::string& part) {
  return part.empty() || upper(name).find(upper(part)) != std::string::npos;
}

}  // namespace

// A handle whose every call goes through the faulty file system first.
class FaultyFileHandle : public FileHandle {
 public:
  FaultyFileHandle(FaultyFileSystem& fs, std::unique_ptr<FileHandle> inner) : fs_(fs), inner_(std::move(inner)) {}

  // The count is cleared before the fault lookup, so a read failed here reports zero bytes.
  int readAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (fs_.intercept("read", name(), false)) return -1;
    return checked(inner_->readAt(offset, buffer, n, got), false);
  }
  int writeAt(uint64_t offset, const void* data, size_t n) override {
    if (fs_.intercept("write", name(), true)) return -1;
    return checked(inner_->writeAt(offset, data, n), true);
  }
  int append(const void* data, size_t n) override {
    if (fs_.intercept("append", name(), true)) return -1;
    return checked(inner_->append(data, n), true);
  }
  int size(uint64_t* bytes) override {
    if (fs_.intercept("size", name(), false)) return -1;
    return checked(inner_->size(bytes), false);
  }
  // A hint that changes nothing the program can see: passed on, never
  // failed or counted.
  void startWriteback(uint64_t offset, uint64_t length) override {
    // Recorded directly rather than through intercept, so a hint can't shift the occurrence
    // numbers or the crash point of a test.
    fs_.writebackHints_.push_back({offset, length});
    inner_->startWriteback(offset, length);
  }
  int sync() override {
    if (fs_.intercept("sync", name(), true)) return -1;
    return checked(inner_->sync(), true);
  }
  int close() override {
    if (fs_.intercept("close", name(), false)) return -1;
    return checked(inner_->close(), false);
  }
  int tryLock(bool* acquired) override {
    *acquired = false;
    if (fs_.intercept("lock", name(), false)) return -1;
    return checked(inner_->tryLock(acquired), false);
  }
  int lockedElsewhere(bool* locked) override {
    *locked = false;
    if (fs_.intercept("lockstate", name(), false)) return -1;
    return checked(inner_->lockedElsewhere(locked), false);
  }
  const std::string& name() const override { return inner_->name(); }

 private:
  // Runs after the inner call, when intercept has already counted the change; a nonzero result
  // takes that count back.
  int checked(int result, bool changing) {
    if (result != 0) fs_.innerFailed(changing);
    return result;
  }

  FaultyFileSystem& fs_;
  std::unique_ptr<FileHandle> inner_;
};

FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : inner_(inner) {}
FaultyFileSystem::~FaultyFileSystem() = default;

// seen_ runs parallel to faults_, one counter per fault, so both must grow and be cleared
// together. Occurrences are counted from the moment the fault is added.
void FaultyFileSystem::addFault(const Fault& fault) {
  faults_.push_back(fault);
  seen_.push_back(0);
}

void FaultyFileSystem::clearFaults() {
  faults_.clear();
  seen_.clear();
}

void FaultyFileSystem::crashAfter(int changes, std::function<void()> onCrash) {
  crashAfter_ = changes;
  changes_ = 0;
  onCrash_ = std::move(onCrash);
}

int FaultyFileSystem::count(const std::string& operation, const std::string& nameContains) const {
  int calls = 0;
  for (const std::string& entry : log_) {
    // The first space ends the operation and the rest is the name, spaces included: "rename OLD
    // NEW" splits into "rename" and "OLD NEW".
    const size_t space = entry.find(' ');
    if (entry.compare(0, space, operation) != 0 || space != operation.size()) continue;
    if (nameMatches(entry.substr(space + 1), nameContains)) ++calls;
  }
  return calls;
}

// Logging comes first, so count also includes calls that are then made to fail. Faults are tried
// before the crash point, and a call failed by a fault is not counted as a change.
bool FaultyFileSystem::intercept(const std::string& operation, const std::string& name, bool changing) {
  log_.push_back(operation + " " + name);
  bool fail = false;
  int code = 0;
  for (size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    if (fault.operation != operation || !nameMatches(name, fault.nameContains)) continue;
    // Each matching fault counts the call even when an earlier one has already claimed it. With
    // faults on the first and second "write", the first call sets both counters to 1 and fails by
    // the first fault; the second sets both to 2 and fails by the second.
    ++seen_[i];
    if (!fail && (fault.occurrence == 0 || seen_[i] == fault.occurrence)) {
      fail = true;
      code = fault.code;
    }
  }
  if (fail) {
    setError(FileError{operation, name, std::strerror(code), code, ""});
    return true;
  }
  if (!changing) return false;
  // With crashAfter(2), two changes raise changes_ to 2 and the third is stopped here. The counter
  // is not raised on this path, so it stays at the limit for later changes.
  if (crashAfter_ > 0 && changes_ >= crashAfter_) {
    if (onCrash_) onCrash_();
    // A hook that returns leaves the machine "off": this and every later change fail.
    setError(FileError{operation, name, "stopped by the crash simulation", EIO, ""});
    return true;
  }
  ++changes_;
  return false;
}

// The change undone is the one intercept has just added. Clearing ownError_ matters too: otherwise
// lastError would keep answering with an older injected error.
void FaultyFileSystem::innerFailed(bool changing) {
  if (changing && changes_ > 0) --changes_;
  ownError_ = false;
}

std::unique_ptr<FileHandle> FaultyFileSystem::open(const std::string& name, OpenMode mode) {
  const bool reads = mode == OpenMode::Read || mode == OpenMode::ReadOwn;
  // Has to be worked out before the open, since afterwards the file would exist either way. The
  // inner file system is asked directly, which keeps this query out of the log and away from the
  // faults.
  const bool creates = mode == OpenMode::Truncate || (!reads && !inner_.fileExists(name));
  if (intercept("open", name, creates)) return nullptr;
  std::unique_ptr<FileHandle> file = inner_.open(name, mode);
  if (!file) {
    innerFailed(creates);
    return nullptr;
  }
  // The handle keeps a reference to this object, which must therefore outlive it.
  return std::make_unique<FaultyFileHandle>(*this, std::move(file));
}

bool FaultyFileSystem::directoryExists(const std::string& path) {
  if (intercept("direxists", path, false)) return false;
  return inner_.directoryExists(path);
}

bool FaultyFileSystem::fileExists(const std::string& name) {
  if (intercept("fileexists", name, false)) return false;
  return inner_.fileExists(name);
}

bool FaultyFileSystem::queryFreeSpace(const std::string& path, uint64_t* bytes) {
  if (intercept("freespace", path, false)) return false;
  return inner_.queryFreeSpace(path, bytes);
}

int FaultyFileSystem::deleteFile(const std::string& name) {
  if (intercept("delete", name, true)) return -1;
  if (inner_.deleteFile(name) == 0) return 0;
  innerFailed(true);
  return -1;
}

int FaultyFileSystem::fileInfo(const std::string& name, FileInfo* info) {
  if (intercept("fileinfo", name, false)) return -1;
  if (inner_.fileInfo(name, info) == 0) return 0;
  innerFailed(false);
  return -1;
}

int FaultyFileSystem::copyPermissions(const std::string& source, const std::string& target) {
  // Logged as "permissions TARGET", the file that changes.
  if (intercept("permissions", target, true)) return -1;
  if (inner_.copyPermissions(source, target) == 0) return 0;
  innerFailed(true);
  return -1;
}

int FaultyFileSystem::renameFile(const std::string& oldName, const std::string& newName) {
  // Logged as "rename OLD NEW", so a fault's name part may pick either name.
  if (intercept("rename", oldName + " " + newName, true)) {
    // intercept stored "OLD NEW" as a single name. The copy keeps its reason and code but
    // separates the two names, so that describe can say "Could not rename OLD to NEW".
    FileError error = error_;
    error.name = oldName;
    error.newName = newName;
    setError(error);
    return -1;
  }
  if (inner_.renameFile(oldName, newName) == 0) return 0;
  innerFailed(true);
  return -1;
}

int FaultyFileSystem::syncDirectory(const std::string& path) {
  if (intercept("syncdir", path, true)) return -1;
  if (inner_.syncDirectory(path) == 0) return 0;
  innerFailed(true);
  return -1;
}

std::string FaultyFileSystem::hostPath(const std::string& name) { return inner_.hostPath(name); }

// Answers with whichever side failed last among the failures recorded by setError or innerFailed.
const FileError& FaultyFileSystem::lastError() const { return ownError_ ? error_ : inner_.lastError(); }

void FaultyFileSystem::setLastError(const FileError& error) { setError(error); }

}  // namespace kinlex
