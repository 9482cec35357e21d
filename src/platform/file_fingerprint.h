// What a file held when the program read it, to tell later whether anyone
// has changed it since: its size, the time of its last change, which file
// the name leads to, and a checksum of every byte.
#pragma once

#include <cstdint>
#include <string>

#include "platform/content_checksum.h"
#include "platform/file_system.h"

namespace kinlex {

struct FileFingerprint {
  bool taken = false;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t checksum = 0;  // 64 bits over every byte of the file, in order
};

// Reads the whole file. 0, or -1 with fs.lastError(). A file whose size or
// time changes while it is read gets the fingerprint of neither state, so
// it never compares equal to a later one.
int takeFileFingerprint(FileSystem& fs, const std::string& name, FileFingerprint* fingerprint);

// Reads an open file from its start to its end into `checksum`, 128 KiB at
// a read, as a fingerprint does; *length gets the bytes read. 0, or -1 with
// the file system's lastError().
int checksumWholeFile(FileHandle& file, ContentChecksum* checksum, uint64_t* length);

// Empty when the two are the same; otherwise what differs, as a phrase:
// "its size is now 1012 bytes instead of 920", "it is another file now",
// "its time of last change is not the one it had", "its contents differ".
std::string fingerprintDifference(const FileFingerprint& before, const FileFingerprint& now);

}  // namespace kinlex
