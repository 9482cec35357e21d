// The file layer on a POSIX host: DOS names are mapped onto host paths
// (dos_name_mapping.h) and every operation is one or a few system calls,
// retried on EINTR, with each failure recorded for lastError().
#include "platform/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dos_name_mapping.h"
#include "platform/file_system.h"

namespace kinlex {
namespace {

// The file system and the handles it opened share one error record, so a
// handle may outlive its file system without harm.
using SharedError = std::shared_ptr<FileError>;

void record(const SharedError& error, const std::string& operation, const std::string& name, int code) {
  *error = FileError{operation, name, std::strerror(code), code, ""};
}

class HostFile : public FileHandle {
 public:
  HostFile(int fd, std::string name, SharedError error) : fd_(fd), name_(std::move(name)), error_(std::move(error)) {}
  ~HostFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int readAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (fd_ < 0) return fail("read", EBADF);
    auto* out = static_cast<char*>(buffer);
    while (*got < n) {
      const ssize_t r = ::pread(fd_, out + *got, n - *got, static_cast<off_t>(offset + *got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail("read", errno);
      if (r == 0) break;  // end of the file
      *got += static_cast<size_t>(r);
    }
    return 0;
  }

  int writeAt(uint64_t offset, const void* data, size_t n) override { return writeAll("write", offset, data, n); }

  int append(const void* data, size_t n) override {
    uint64_t end = 0;
    if (fd_ < 0) return fail("append", EBADF);
    if (currentSize(&end) != 0) return fail("append", errno);
    return writeAll("append", end, data, n);
  }

  int size(uint64_t* bytes) override {
    if (fd_ < 0) return fail("size", EBADF);
    if (currentSize(bytes) != 0) return fail("size", errno);
    return 0;
  }

  void startWriteback(uint64_t offset, uint64_t length) override {
#ifdef SYNC_FILE_RANGE_WRITE
    if (fd_ >= 0) (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length),
                                          SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
  }

  int sync() override {
    if (fd_ < 0) return fail("sync", EBADF);
    int r;
    do r = ::fsync(fd_);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : fail("sync", errno);
  }

  int close() override {
    if (fd_ < 0) return fail("close", EBADF);
    const int fd = fd_;
    fd_ = -1;  // closed even when close reports an error; never retried
    return ::close(fd) == 0 ? 0 : fail("close", errno);
  }

  int tryLock(bool* acquired) override {
    *acquired = false;
    if (fd_ < 0) return fail("lock", EBADF);
    struct flock lock = wholeFileWriteLock();
    int r;
    do r = ::fcntl(fd_, F_OFD_SETLK, &lock);
    while (r != 0 && errno == EINTR);
    if (r == 0) {
      *acquired = true;
      return 0;
    }
    if (errno == EAGAIN || errno == EACCES) return 0;  // another holds it
    return fail("lock", errno);
  }

  int lockedElsewhere(bool* locked) override {
    *locked = false;
    if (fd_ < 0) return fail("lockstate", EBADF);
    struct flock lock = wholeFileWriteLock();
    if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return fail("lockstate", errno);
    *locked = lock.l_type != F_UNLCK;
    return 0;
  }

  const std::string& name() const override { return name_; }

 private:
  // Open-file-description locks: tied to this handle, not to the process, so
  // a second handle in the same process is refused as another process is.
  static struct flock wholeFileWriteLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
  }

  int fail(const std::string& operation, int code) {
    record(error_, operation, name_, code);
    return -1;
  }

  int currentSize(uint64_t* bytes) {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return -1;
    *bytes = static_cast<uint64_t>(info.st_size);
    return 0;
  }

  // Loops over short writes; a write that makes no progress counts as a full disk.
  int writeAll(const std::string& operation, uint64_t offset, const void* data, size_t n) {
    if (fd_ < 0) return fail(operation, EBADF);
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail(operation, errno);
      if (r == 0) return fail(operation, ENOSPC);
      done += static_cast<size_t>(r);
    }
    return 0;
  }

  int fd_;
  std::string name_;
  SharedError error_;
};

// The program's own files are opened without following a link and without
// waiting on a pipe or device; Truncate empties the file only once it is
// known to be a plain file of its own (see HostFileSystem::open).
int openFlags(OpenMode mode) {
  constexpr int kOwn = O_NOFOLLOW | O_NONBLOCK;
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Update: return O_RDWR | O_CREAT | kOwn;
    case OpenMode::Truncate: return O_RDWR | O_CREAT | kOwn;
    case OpenMode::Append: return O_RDWR | O_CREAT;
    case OpenMode::ReadOwn: return O_RDONLY | kOwn;
    case OpenMode::AppendOwn: return O_RDWR | O_CREAT | kOwn;
  }
  return O_RDONLY;
}

bool isOwnMode(OpenMode mode) {
  return mode == OpenMode::Update || mode == OpenMode::Truncate || mode == OpenMode::ReadOwn ||
         mode == OpenMode::AppendOwn;
}

// A plain file under one name, as the program's own files must be: not a
// pipe or device, and (when it is to be written) not a second name of a
// file elsewhere.
bool plainOwnFile(const struct stat& info, OpenMode mode) {
  if (!S_ISREG(info.st_mode)) return false;
  return mode == OpenMode::ReadOwn || info.st_nlink <= 1;
}

int retryOpen(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// A directory name without one final separator, as the directory queries take it.
std::string withoutFinalSeparator(const std::string& path) {
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) return path.substr(0, path.size() - 1);
  return path;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::string hostRoot)
      : hostRoot_(hostRoot.empty() ? "/" : std::move(hostRoot)), error_(std::make_shared<FileError>()) {}

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode) override {
    const std::optional<std::string> path = map(name);
    if (!path) return failed("open", name, ENODEV);
    const int fd = retryOpen(path->c_str(), openFlags(mode), 0666);
    if (fd < 0 && errno == ELOOP && isOwnMode(mode)) return refusedAsNotOwn(name);
    if (fd < 0) return failed("open", name, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
      ::close(fd);
      return failed("open", name, code);
    }
    if (isOwnMode(mode)) {
      if (!plainOwnFile(info, mode)) {
        ::close(fd);
        return refusedAsNotOwn(name);
      }
      const int flags = ::fcntl(fd, F_GETFL);
      const bool emptied = mode != OpenMode::Truncate || ::ftruncate(fd, 0) == 0;
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !emptied) {
        const int code = errno;
        ::close(fd);
        return failed("open", name, code);
      }
    }
    return std::make_unique<HostFile>(fd, name, error_);
  }

  int fileInfo(const std::string& name, FileInfo* info) override {
    MappedStatus entry;
    const std::optional<std::string> path = map(name, &entry);
    if (!path) return fail("fileinfo", name, ENODEV);
    struct stat status {};
    if (!followedStatus(*path, entry, &status)) return fail("fileinfo", name, errno);
    *info = FileInfo{};
    info->size = static_cast<uint64_t>(status.st_size);
    info->modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    info->device = static_cast<uint64_t>(status.st_dev);
    info->inode = static_cast<uint64_t>(status.st_ino);
    info->mode = static_cast<uint32_t>(status.st_mode & 07777);
    info->owner = static_cast<uint32_t>(status.st_uid);
    info->group = static_cast<uint32_t>(status.st_gid);
    return 0;
  }

  int copyPermissions(const std::string& source, const std::string& target) override {
    FileInfo from;
    if (fileInfo(source, &from) != 0) return -1;
    const std::optional<std::string> path = map(target);
    if (!path) return fail("permissions", target, ENODEV);
    const int fd = retryOpen(path->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail("permissions", target, errno);
    struct stat current {};
    int code = ::fstat(fd, &current) == 0 ? 0 : errno;
    if (code == 0 && !S_ISREG(current.st_mode)) code = EINVAL;
    // Owner and group first: a change of owner may clear mode bits.
    if (code == 0 && (current.st_uid != from.owner || current.st_gid != from.group) &&
        ::fchown(fd, from.owner, from.group) != 0) {
      // Only a privileged process may give a file away; others keep the
      // group where they may set it, and the owner they are.
      code = errno;
      if (code == EPERM && ::geteuid() != 0) {
        code = 0;
        if (current.st_gid != from.group && ::fchown(fd, static_cast<uid_t>(-1), from.group) != 0 && errno != EPERM)
          code = errno;
      }
    }
    if (code == 0 && ::fchmod(fd, static_cast<mode_t>(from.mode)) != 0) code = errno;
    ::close(fd);
    return code == 0 ? 0 : fail("permissions", target, code);
  }

  bool directoryExists(const std::string& path) override {
    if (path.empty()) return false;
    // A drive root ("C:\", "\") answers when its drive does; other names
    // lose one final separator and must name a directory.
    MappedStatus entry;
    const std::optional<std::string> host = map(isDriveRoot(path) ? path : withoutFinalSeparator(path), &entry);
    struct stat info {};
    return host && followedStatus(*host, entry, &info) && S_ISDIR(info.st_mode);
  }

  bool fileExists(const std::string& name) override {
    MappedStatus entry;
    const std::optional<std::string> host = map(name, &entry);
    struct stat info {};
    return host && followedStatus(*host, entry, &info) && S_ISREG(info.st_mode);
  }

  // The free space of the file system that holds the path, or of the
  // nearest directory above it that exists.
  bool queryFreeSpace(const std::string& path, uint64_t* bytes) override {
    std::optional<std::string> host = map(path.empty() ? std::string("\\") : withoutFinalSeparator(path));
    if (!host) return false;
    std::string probe = *host;
    for (;;) {
      struct statvfs info {};
      if (::statvfs(probe.c_str(), &info) == 0) {
        *bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        return true;
      }
      if (probe == "/" || probe == ".") return false;
      const size_t slash = probe.find_last_of('/');
      probe = slash == std::string::npos ? "." : slash == 0 ? "/" : probe.substr(0, slash);
    }
  }

  int deleteFile(const std::string& name) override {
    const std::optional<std::string> path = map(name);
    if (!path) return fail("delete", name, ENODEV);
    return ::unlink(path->c_str()) == 0 ? 0 : fail("delete", name, errno);
  }

  int renameFile(const std::string& oldName, const std::string& newName) override {
    const std::optional<std::string> from = map(oldName);
    const std::optional<std::string> to = map(newName);
    if (!from || !to) return failRename(oldName, newName, ENODEV);
    const int code = renameNoReplace(*from, *to);
    return code == 0 ? 0 : failRename(oldName, newName, code);
  }

  int syncDirectory(const std::string& path) override {
    const std::optional<std::string> host = map(path.size() > 1 ? withoutFinalSeparator(path) : path);
    if (!host) return fail("syncdir", path, ENODEV);
    const int fd = retryOpen(host->c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fail("syncdir", path, errno);
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    const int code = errno;
    ::close(fd);
    // A file system that cannot sync directories answers EINVAL: it keeps
    // nothing back that a sync could force out.
    if (r != 0 && code != EINVAL) return fail("syncdir", path, code);
    return 0;
  }

  std::string hostPath(const std::string& name) override { return map(name).value_or(""); }
  std::string spellingAmbiguity(const std::string& name) override {
    SpellingAmbiguity ambiguity;
    if (mapDosName(hostRoot_, name, &ambiguity, &listings_) || ambiguity.candidates.empty()) return {};
    return describeAmbiguity(ambiguity);
  }

  const FileError& lastError() const override { return *error_; }
  void setLastError(const FileError& error) override { *error_ = error; }

 private:
  // The directories' listings are kept between operations: a name on the
  // way that is not spelled as on the host (or not there yet) then costs a
  // stat of its directory instead of a reading, while the directory is
  // unchanged.
  std::optional<std::string> map(const std::string& name, MappedStatus* entry = nullptr) {
    return mapDosName(hostRoot_, name, nullptr, &listings_, entry);
  }

  // The status stat gives for the path: the one the mapping just took of
  // the entry when it is no link (stat would give the same), else asked.
  static bool followedStatus(const std::string& path, const MappedStatus& entry, struct stat* status) {
    if (entry.known && !S_ISLNK(entry.status.st_mode)) {
      *status = entry.status;
      return true;
    }
    return ::stat(path.c_str(), status) == 0;
  }

  int fail(const std::string& operation, const std::string& name, int code) {
    record(error_, operation, name, code);
    return -1;
  }

  std::unique_ptr<FileHandle> failed(const std::string& operation, const std::string& name, int code) {
    fail(operation, name, code);
    return nullptr;
  }

  std::unique_ptr<FileHandle> refusedAsNotOwn(const std::string& name) {
    *error_ = FileError{"open", name, kNotOwnFileReason, ELOOP, ""};
    return nullptr;
  }

  int failRename(const std::string& oldName, const std::string& newName, int code) {
    *error_ = FileError{"rename", oldName, std::strerror(code), code, newName};
    return -1;
  }

  // 0, or the errno of the failure; never replaces an existing target.
  static int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // The file system lacks RENAME_NOREPLACE: a hard link fails on an
    // existing target as well; the old name goes only once the new one exists.
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) == 0) return 0;
      const int code = errno;
      ::unlink(to.c_str());  // back to the one name it had
      return code;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // No hard links either (FAT and the like): check, then rename.
    if (exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  std::string hostRoot_;
  SharedError error_;
  DirectoryListings listings_;
};

}  // namespace

std::unique_ptr<FileSystem> makeHostFileSystem(const std::string& hostRoot) {
  return std::make_unique<HostFileSystem>(hostRoot);
}

}  // namespace kinlex
