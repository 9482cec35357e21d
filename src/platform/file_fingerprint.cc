/*
 * Reads a file through to its end for a checksum and brackets that reading with two status
 * queries, so that a change made meanwhile shows as a difference between them. A separate
 * comparison turns two fingerprints into a phrase.
 */
#include "platform/file_fingerprint.h"

#include <memory>
#include <vector>

#include "platform/content_checksum.h"

namespace kinlex {
namespace {

constexpr size_t kChunk = 1 << 17;

}  // namespace

int checksumWholeFile(FileHandle& file, ContentChecksum* checksum, uint64_t* length) {
  uint64_t offset = 0;
  std::vector<unsigned char> buffer(kChunk);
  for (;;) {
    size_t got = 0;
    if (file.readAt(offset, buffer.data(), buffer.size(), &got) != 0) return -1;
    checksum->add(buffer.data(), got);
    offset += got;
    // A short read marks the end. A file of 300000 bytes takes two full reads and one of 37856;
    // one of exactly 262144 takes a third read that returns 0.
    if (got < buffer.size()) break;
  }
  *length = offset;
  return 0;
}

int takeFileFingerprint(FileSystem& fs, const std::string& name, FileFingerprint* fingerprint) {
  FileInfo before;
  if (fs.fileInfo(name, &before) != 0) return -1;
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::Read);
  if (!file) return -1;
  ContentChecksum checksum;
  uint64_t offset = 0;
  if (checksumWholeFile(*file, &checksum, &offset) != 0) return -1;
  if (file->close() != 0) return -1;
  FileInfo after;
  // The caller's fingerprint is written only after this last query succeeds, so a return of -1
  // leaves it untouched.
  if (fs.fileInfo(name, &after) != 0) return -1;
  *fingerprint = FileFingerprint{};
  fingerprint->taken = true;
  fingerprint->size = before.size;
  fingerprint->modifiedNanoseconds = before.modifiedNanoseconds;
  fingerprint->device = before.device;
  fingerprint->inode = before.inode;
  fingerprint->checksum = checksum.value();
  // Changed while it was read: no state of the file has this fingerprint.
  if (offset != before.size || after.size != before.size || after.modifiedNanoseconds != before.modifiedNanoseconds ||
      after.inode != before.inode || after.device != before.device)
    fingerprint->modifiedNanoseconds = -1;
  return 0;
}

// Tests run from identity to contents and the first difference wins, so "its contents differ"
// means that file, size and time all agree.
std::string fingerprintDifference(const FileFingerprint& before, const FileFingerprint& now) {
  if (before.device != now.device || before.inode != now.inode) return "it is another file now";
  if (before.size != now.size)
    return "its size is now " + std::to_string(now.size) + " bytes instead of " + std::to_string(before.size);
  if (before.modifiedNanoseconds != now.modifiedNanoseconds) return "its time of last change is not the one it had";
  if (before.checksum != now.checksum) return "its contents differ";
  return "";
}

}  // namespace kinlex
