// The file layer. The program forms every file name as the database
// directory in DOS form ("C:\PAF\DATA\") followed by a fixed name
// ("NAME2.DAT"); the host implementation maps such names onto the host's
// directories. Every operation reports failure to its caller; lastError()
// then names the operation, the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_error.h"

namespace kinlex {

// Update, Truncate, ReadOwn and AppendOwn are for the files the program makes for
// itself: they open only a plain file under its own name. A symbolic link,
// anything that is not a regular file and (when writing) a file with a
// second hard link are refused with the reason kNotOwnFileReason, nothing
// written or emptied.
enum class OpenMode {
  Read,       // existing file, reading only
  Update,     // read and write; created when absent, never shortened
  Truncate,   // read and write; created when absent, emptied when present
  Append,     // writing at the end (what is there may be read); created when absent
  ReadOwn,    // existing file of the program's own, reading only
  AppendOwn,  // Append, for a file of the program's own
};

constexpr const char* kNotOwnFileReason = "it is a link or not a plain file, so KINLEX will not use it";

// What the file system tells about a file (its links followed).
struct FileInfo {
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;  // time of the last change of the contents
  uint64_t device = 0;
  uint64_t inode = 0;               // with device: which file a name leads to
  uint32_t mode = 0;                // permission bits
  uint32_t owner = 0;
  uint32_t group = 0;
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to n bytes at offset; *got is less than n only at the end of
  // the file. Returns 0, or -1 on failure.
  virtual int readAt(uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  // Writes all n bytes at offset (behind the end lengthens the file).
  virtual int writeAt(uint64_t offset, const void* data, size_t n) = 0;
  // Writes all n bytes at the end of the file.
  virtual int append(const void* data, size_t n) = 0;
  virtual int size(uint64_t* bytes) = 0;
  // Forces the data onto the disk (fsync).
  virtual int sync() = 0;
  // Asks the system to start writing the bytes from offset (length bytes,
  // 0 = to the end) to the disk now, without waiting for it, so that a later
  // sync has less left to wait for. Only a hint: nothing is reported, and
  // only sync tells whether the data reached the disk.
  virtual void startWriteback(uint64_t /*offset*/, uint64_t /*length*/) {}
  // Closes the file; later calls fail. The destructor closes silently.
  virtual int close() = 0;
  // Takes an exclusive lock on the file without waiting; the system keeps it
  // until the handle is closed or the process ends, however it ends. Two
  // handles conflict even within one process. 0 with *acquired false when
  // another handle holds it; -1 on failure. The file must be open for writing.
  virtual int tryLock(bool* acquired) = 0;
  // Whether another handle holds a lock on the file; takes none itself.
  virtual int lockedElsewhere(bool* locked) = 0;
  virtual const std::string& name() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // nullptr on failure (see lastError).
  virtual std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode) = 0;
  // True for an existing directory; "A:\" and other absent drives are false.
  virtual bool directoryExists(const std::string& path) = 0;
  // True for an existing ordinary file (directories do not count).
  virtual bool fileExists(const std::string& name) = 0;
  // Free bytes on the drive that holds path; false when the drive does not answer.
  virtual bool queryFreeSpace(const std::string& path, uint64_t* bytes) = 0;
  virtual int deleteFile(const std::string& name) = 0;
  // Size, time, identity, permissions and owner of a file. 0, or -1.
  virtual int fileInfo(const std::string& name, FileInfo* info) = 0;
  // Gives the file `target` the permission bits of `source`, and its owner
  // and group where this process may set them (a process that may not give
  // a file away keeps what it can: the group when it belongs to it).
  // The target is never reached through a link. 0, or -1 on any other failure.
  virtual int copyPermissions(const std::string& source, const std::string& target) = 0;
  // Within one directory; fails when newName exists.
  virtual int renameFile(const std::string& oldName, const std::string& newName) = 0;
  // Makes renames and deletes in the directory durable (fsync of the directory).
  virtual int syncDirectory(const std::string& path) = 0;
  // The host path a name maps to (for messages and tools); empty when it
  // cannot be mapped.
  virtual std::string hostPath(const std::string& name) = 0;
  // Why the name maps to no file when one of its parts is spelled like
  // several entries that differ only in letter case and none exactly (a
  // sentence naming them), or "" when it is not ambiguous. File systems
  // without such names answer "".
  virtual std::string spellingAmbiguity(const std::string& /*name*/) { return {}; }
  // The failure of the last operation that failed, on this file system or on
  // any handle it opened.
  virtual const FileError& lastError() const = 0;
  // Records a failure found above the file layer (a short read, a record
  // number out of range) so that lastError() tells it like any other.
  virtual void setLastError(const FileError& error) = 0;
};

}  // namespace kinlex
