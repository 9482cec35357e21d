// A file system for tests that passes every call to another one but can make
// a chosen operation fail, count operations, and stop the program after a
// given number of changes (to simulate a crash at any moment).
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace kinlex {

// Operation names: "open", "read", "write", "append", "size", "sync",
// "close", "lock", "lockstate", "delete", "rename", "syncdir", "fileinfo",
// "permissions".
struct Fault {
  std::string operation;
  std::string nameContains;  // matched against the file name (case-insensitive); empty = any
  int occurrence = 1;        // the n-th matching call fails; 0 = every matching call
  int code = EIO;
};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner);
  ~FaultyFileSystem() override;
  // One over another is made from the other as its inner file system, never
  // as a copy of it.
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  void addFault(const Fault& fault);
  void clearFaults();
  // After `changes` successful changing operations (write, append, sync,
  // delete, rename, syncdir, permissions, and opens that create or empty a
  // file), the next changing operation calls onCrash instead of running. Tests throw
  // from onCrash to stop the program at that moment. 0 switches it off.
  // Changes are counted from this call; a change that the inner file system
  // refuses is not counted. If onCrash returns, that change and every later
  // one fail with EIO.
  void crashAfter(int changes, std::function<void()> onCrash);
  // Calls so far of an operation whose file name contains the text. Queries
  // are logged as "direxists", "fileexists" and "freespace" (a fault makes
  // them answer false); a rename as "rename OLD NEW", matched on either name.
  int count(const std::string& operation, const std::string& nameContains = "") const;
  // "write C:\DB\INDIV2.NEW" for every call, in order.
  const std::vector<std::string>& log() const { return log_; }
  int changesSoFar() const { return changes_; }
  // The writeback hints passed on (offset, length), in order; they are
  // neither failed, logged nor counted as changes.
  const std::vector<std::pair<uint64_t, uint64_t>>& writebackHints() const { return writebackHints_; }

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode) override;
  bool directoryExists(const std::string& path) override;
  bool fileExists(const std::string& name) override;
  bool queryFreeSpace(const std::string& path, uint64_t* bytes) override;
  int deleteFile(const std::string& name) override;
  int fileInfo(const std::string& name, FileInfo* info) override;
  int copyPermissions(const std::string& source, const std::string& target) override;
  int renameFile(const std::string& oldName, const std::string& newName) override;
  int syncDirectory(const std::string& path) override;
  std::string hostPath(const std::string& name) override;
  std::string spellingAmbiguity(const std::string& name) override { return inner_.spellingAmbiguity(name); }
  const FileError& lastError() const override;
  void setLastError(const FileError& error) override;

  // Used by the handles it hands out: records the call and tells whether it
  // must fail (then lastError is set). `changing` marks operations that
  // change the disk.
  bool intercept(const std::string& operation, const std::string& name, bool changing);
  void setError(const FileError& error) {
    error_ = error;
    ownError_ = true;
  }
  FileSystem& inner() { return inner_; }

 private:
  friend class FaultyFileHandle;
  // After a call that the inner file system refused: its error becomes the
  // last one, and a refused change does not count as one.
  void innerFailed(bool changing);

  FileSystem& inner_;
  std::vector<Fault> faults_;
  std::vector<int> seen_;
  std::vector<std::string> log_;
  std::vector<std::pair<uint64_t, uint64_t>> writebackHints_;
  int crashAfter_ = 0;
  int changes_ = 0;
  std::function<void()> onCrash_;
  FileError error_;
  bool ownError_ = false;
};

}  // namespace kinlex
