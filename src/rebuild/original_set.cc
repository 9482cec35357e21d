#include "rebuild/original_set.h"

#include <array>
#include <memory>

#include "rebuild/draft_copy.h"

namespace kinlex {
namespace {

constexpr size_t kCopyChunk = 1 << 18;

int failWith(FileSystem& fs, FileError* failure) {
  *failure = fs.lastError();
  return -1;
}

int deleteIfThere(FileSystem& fs, const std::string& name, FileError* failure) {
  if (!fs.fileExists(name) || fs.deleteFile(name) == 0) return 0;
  return failWith(fs, failure);
}

// One database file copied under its draft name, the draft emptied or made
// and given the file's permissions first; the disk is asked to start
// writing the copy as it is made, and the draft is left open for
// finishDraft, so that the three copies go to the disk together.
int copyToDraft(FileSystem& fs, const std::string& from, const std::string& to, std::unique_ptr<FileHandle>* draft,
                int64_t* copied, FileError* failure) {
  std::unique_ptr<FileHandle> source;
  if (openDraftCopy(fs, from, to, &source, draft) != 0) return failWith(fs, failure);
  // Before the first byte goes in: the copy is no more readable than the file.
  if (fs.copyPermissions(from, to) != 0) return failWith(fs, failure);
  uint64_t length = 0;
  if (source->size(&length) != 0) return failWith(fs, failure);
  std::vector<char> buffer(kCopyChunk);
  uint64_t handedOn = 0;  // the bytes before it are being written to the disk
  for (uint64_t offset = 0; offset < length;) {
    size_t got = 0;
    if (copyDraftPiece(*source, **draft, buffer.data(), buffer.size(), &offset, &handedOn, &got) != 0)
      return failWith(fs, failure);
    if (got == 0) break;
  }
  if (source->close() != 0) return failWith(fs, failure);
  (*draft)->startWriteback(handedOn, 0);
  *copied = static_cast<int64_t>(length);
  return 0;
}

// A draft copyToDraft wrote: forced to disk, its length checked against
// the file's, closed.
int finishDraft(FileSystem& fs, FileHandle& draft, const std::string& to, int64_t length, FileError* failure) {
  uint64_t written = 0;
  if (closeDraftCopy(draft, &written) != 0) return failWith(fs, failure);
  if (written != static_cast<uint64_t>(length)) {
    FileError error;
    error.operation = "write";
    error.name = to;
    error.reason = "the copy holds " + std::to_string(written) + " bytes, the file " + std::to_string(length);
    fs.setLastError(error);
    return failWith(fs, failure);
  }
  return 0;
}

}  // namespace

OriginalsPresence findOriginals(FileSystem& fs, const std::string& dataPath) {
  int present = 0;
  for (const OriginalNames& names : kOriginalNames) present += fs.fileExists(dataPath + names.kept) ? 1 : 0;
  if (present == 0) return OriginalsPresence::None;
  return present == static_cast<int>(kOriginalNames.size()) ? OriginalsPresence::Complete
                                                             : OriginalsPresence::Incomplete;
}

int writeOriginalDrafts(FileSystem& fs, const std::string& dataPath, ReplacementJournal* plan, FileError* failure) {
  std::array<std::unique_ptr<FileHandle>, kOriginalNames.size()> drafts;
  for (size_t i = 0; i < kOriginalNames.size(); ++i)
    if (copyToDraft(fs, dataPath + kOriginalNames[i].current, dataPath + kOriginalNames[i].draft, &drafts[i],
                    &plan->originalSizes[i], failure) != 0)
      return -1;
  for (size_t i = 0; i < kOriginalNames.size(); ++i) {
    const std::string draft = dataPath + kOriginalNames[i].draft;
    if (finishDraft(fs, *drafts[i], draft, plan->originalSizes[i], failure) != 0) return -1;
    FileInfo info;
    if (fs.fileInfo(draft, &info) != 0) return failWith(fs, failure);
    plan->originalDevices[i] = info.device;
    plan->originalInodes[i] = info.inode;
  }
  return 0;
}

std::string removeOriginalDrafts(FileSystem& fs, const std::string& dataPath) {
  std::string trouble;
  for (const OriginalNames& names : kOriginalNames) {
    const std::string draft = dataPath + names.draft;
    if (!fs.fileExists(draft)) continue;
    // Only a plain file of the program's own goes; a link under the name
    // (refused when the copy was to be made) is left as it is.
    std::unique_ptr<FileHandle> own = fs.open(draft, OpenMode::ReadOwn);
    if (!own) {
      if (fs.lastError().reason != kNotOwnFileReason) trouble += fs.lastError().describe() + "\n";
      continue;
    }
    own->close();
    FileError failure;
    if (deleteIfThere(fs, draft, &failure) != 0) trouble += failure.describe() + "\n";
  }
  return trouble;
}

OriginalState inspectOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names,
                              uint64_t device, uint64_t inode) {
  const bool draft = fs.fileExists(dataPath + names.draft);
  const bool kept = fs.fileExists(dataPath + names.kept);
  if (!draft && !kept) return OriginalState::Gone;
  if (!kept) return OriginalState::Draft;
  // An .ORG file counts only when it is the very copy this replacement made
  // (a rename keeps a file's identity); any other is never touched.
  FileInfo made;
  if (fs.fileInfo(dataPath + names.kept, &made) != 0) return OriginalState::Unreadable;
  if (made.device != device || made.inode != inode) return OriginalState::Unknown;
  if (!draft) return OriginalState::Kept;
  FileInfo other;
  if (fs.fileInfo(dataPath + names.draft, &other) != 0) return OriginalState::Unreadable;
  return other.device == device && other.inode == inode ? OriginalState::BothNames : OriginalState::Unknown;
}

int keepOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names, OriginalState state,
                 std::vector<FileMove>* renamed, FileError* failure) {
  const std::string draft = dataPath + names.draft;
  const std::string kept = dataPath + names.kept;
  if (state == OriginalState::BothNames) return fs.deleteFile(draft) == 0 ? 0 : failWith(fs, failure);
  if (state != OriginalState::Draft) return 0;
  if (fs.renameFile(draft, kept) != 0) return failWith(fs, failure);
  renamed->push_back({draft, kept});
  return 0;
}

int dropOriginal(FileSystem& fs, const std::string& dataPath, const OriginalNames& names, OriginalState state,
                 FileError* failure) {
  if (state == OriginalState::Kept || state == OriginalState::BothNames)
    if (fs.deleteFile(dataPath + names.kept) != 0) return failWith(fs, failure);
  if (state == OriginalState::Draft || state == OriginalState::BothNames)
    if (fs.deleteFile(dataPath + names.draft) != 0) return failWith(fs, failure);
  return 0;
}

}  // namespace kinlex
