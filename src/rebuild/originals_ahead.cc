#include "rebuild/originals_ahead.h"

#include <memory>
#include <vector>

#include "platform/content_checksum.h"
#include "platform/file_fingerprint.h"
#include "platform/program_exit.h"
#include "rebuild/draft_copy.h"
#include "rebuild/original_set.h"

namespace kinlex {
namespace {

using Stage = OriginalsAhead::Stage;

// 64 KiB a read and a write, each piece copied as writeOriginalDrafts
// copies its pieces. They are smaller than its 256 KiB: the browser holds
// the sound-alike index meanwhile, and the buffer adds to the run's peak of
// memory; the time is the idle time's.
constexpr size_t kCopyChunk = 1 << 16;

// Lets go of the open files and the buffer without closing reports; the
// making is over.
void closeAhead(OriginalsAhead& ahead) {
  ahead.source.reset();
  for (std::unique_ptr<FileHandle>& draft : ahead.drafts) draft.reset();
  ahead.buffer = std::vector<char>();
  ahead.stage = Stage::None;
}

// Closes what is open and removes every draft there is; "" or the failures.
std::string dropOriginalsAhead(RunState& state) {
  OriginalsAhead& ahead = state.originalsAhead;
  // A copy given up is not worth a report of its closing: the handles go
  // silently, then the names.
  closeAhead(ahead);
  return removeOriginalDrafts(*state.files, state.dataPath);
}

// While the copies are made ahead: given up without a word. One that could
// not be removed stays to be removed at the end of the run (tried again
// there), or emptied by the replacement that makes its own.
bool giveUp(RunState& state) {
  if (dropOriginalsAhead(state).empty()) setExitCleanup(nullptr);
  return false;
}

// Whether the run may make the copies ahead: the set is to be made, and the
// loading's fingerprint of each file is one state of it, to check the
// copies against.
bool worthMaking(RunState& state) {
  for (const FileFingerprint& loaded : state.loadedFiles)
    if (!loaded.taken || loaded.modifiedNanoseconds < 0) return false;
  return findOriginals(*state.files, state.dataPath) == OriginalsPresence::None;
}

// The next piece of file `ahead.file`: the file and its copy opened first;
// after the last piece the copy is checked against the loading's
// fingerprint. 0, or -1 when the copies must be given up.
int copyPiece(RunState& state) {
  FileSystem& fs = *state.files;
  OriginalsAhead& ahead = state.originalsAhead;
  const OriginalNames& names = kOriginalNames[ahead.file];
  const std::string current = state.dataPath + names.current;
  const std::string draftName = state.dataPath + names.draft;
  std::unique_ptr<FileHandle>& draft = ahead.drafts[ahead.file];
  if (!ahead.source) {
    if (openDraftCopy(fs, current, draftName, &ahead.source, &draft) != 0) return -1;
    // The permissions the copy gets, to tell later whether the file's are
    // still those; before the first byte goes in, the copy is given them.
    if (fs.fileInfo(current, &ahead.sources[ahead.file]) != 0) return -1;
    if (fs.copyPermissions(current, draftName) != 0) return -1;
    ahead.offset = 0;
    ahead.handedOn = 0;
    ahead.checksum = ContentChecksum();
  }
  size_t got = 0;
  if (copyDraftPiece(*ahead.source, *draft, ahead.buffer.data(), ahead.buffer.size(), &ahead.offset,
                     &ahead.handedOn, &got) != 0)
    return -1;
  ahead.checksum.add(reinterpret_cast<const unsigned char*>(ahead.buffer.data()), got);
  if (got == ahead.buffer.size()) return 0;
  // The end of the file: the copy holds exactly the bytes copied, so it is
  // the file as loaded when they are (the checksum the loading's over the
  // same length); a file changed since is not copied ahead.
  if (ahead.source->close() != 0) return -1;
  ahead.source.reset();
  const FileFingerprint& loaded = state.loadedFiles[ahead.file];
  if (ahead.offset != loaded.size || ahead.checksum.value() != loaded.checksum) return -1;
  draft->startWriteback(ahead.handedOn, 0);
  if (++ahead.file == kOriginalNames.size()) {
    ahead.stage = Stage::Syncing;
    ahead.file = 0;
  }
  return 0;
}

// Copy `ahead.file` forced to disk, its length checked, closed, and what it
// is noted. 0, or -1.
int syncOne(RunState& state) {
  FileSystem& fs = *state.files;
  OriginalsAhead& ahead = state.originalsAhead;
  std::unique_ptr<FileHandle>& draft = ahead.drafts[ahead.file];
  uint64_t written = 0;
  if (closeDraftCopy(*draft, &written) != 0) return -1;
  draft.reset();
  if (written != state.loadedFiles[ahead.file].size) return -1;
  if (fs.fileInfo(state.dataPath + kOriginalNames[ahead.file].draft, &ahead.made[ahead.file]) != 0) return -1;
  if (++ahead.file == kOriginalNames.size()) {
    ahead.stage = Stage::Ready;
    ahead.buffer = std::vector<char>();
  }
  return 0;
}

bool samePermissions(const FileInfo& a, const FileInfo& b) {
  return a.mode == b.mode && a.owner == b.owner && a.group == b.group;
}

// Whether copy i is still the one made ahead, byte for byte the file the
// loading fingerprinted. Its identity, length and time of last change alone
// would not do: file times advance in clock ticks of some milliseconds, so
// a write soon after the copy's last can leave the time as it was, and any
// program may set a time back. The copies become the only ones of the
// first originals, kept for good, so the bytes are read once more, as the
// database files themselves are at each look: about 1 ms at the largest size
// in a real run, against about 6 ms for making the copies and forcing
// them to disk. The times and identity still tell that nothing wrote to the
// copy after it was forced to disk.
bool stillAsMade(RunState& state, size_t i) {
  FileSystem& fs = *state.files;
  const OriginalsAhead& ahead = state.originalsAhead;
  const std::string draftName = state.dataPath + kOriginalNames[i].draft;
  FileInfo now;
  if (fs.fileInfo(draftName, &now) != 0) return false;
  const FileInfo& made = ahead.made[i];
  if (now.device != made.device || now.inode != made.inode || now.size != made.size ||
      now.modifiedNanoseconds != made.modifiedNanoseconds || !samePermissions(now, made))
    return false;
  FileInfo current;
  if (fs.fileInfo(state.dataPath + kOriginalNames[i].current, &current) != 0) return false;
  if (!samePermissions(current, ahead.sources[i])) return false;
  std::unique_ptr<FileHandle> copy = fs.open(draftName, OpenMode::ReadOwn);
  if (!copy) return false;
  ContentChecksum checksum;
  uint64_t length = 0;
  if (checksumWholeFile(*copy, &checksum, &length) != 0 || copy->close() != 0) return false;
  const FileFingerprint& loaded = state.loadedFiles[i];
  return length == loaded.size && checksum.value() == loaded.checksum;
}

}  // namespace

bool makeOriginalsAhead(RunState& state, std::chrono::steady_clock::duration slice) {
  OriginalsAhead& ahead = state.originalsAhead;
  const auto start = std::chrono::steady_clock::now();
  if (ahead.stage == Stage::NotBegun) {
    if (!worthMaking(state)) {
      ahead.stage = Stage::None;
      return false;
    }
    // From the first copy made on, the copies go when the run ends before
    // the replacement takes them.
    RunState* run = &state;
    setExitCleanup([run] { return dropOriginalsAhead(*run); });
    ahead.stage = Stage::Copying;
    ahead.begun = true;
    ahead.file = 0;
    ahead.buffer.assign(kCopyChunk, 0);
  }
  for (bool first = true;; first = false) {
    switch (ahead.stage) {
      case Stage::Copying:
        if (copyPiece(state) != 0) return giveUp(state);
        break;
      case Stage::Syncing:
        // A copy forced to disk may take the disk's time: a piece of its own.
        if (!first) return true;
        if (syncOne(state) != 0) return giveUp(state);
        return ahead.stage == Stage::Syncing;
      case Stage::NotBegun:
      case Stage::Ready:
      case Stage::None: return false;
    }
    if (std::chrono::steady_clock::now() - start >= slice) return true;
  }
}

void stopMakingOriginalsAhead(RunState& state) {
  OriginalsAhead& ahead = state.originalsAhead;
  if (ahead.stage == Stage::Ready) return;
  // Closed without a word: nothing of an incomplete copy is used.
  closeAhead(ahead);
}

bool takeOriginalsAhead(RunState& state, ReplacementJournal* plan) {
  OriginalsAhead& ahead = state.originalsAhead;
  setExitCleanup(nullptr);
  const bool ready = ahead.stage == Stage::Ready;
  // A copy begun and not finished is emptied by the replacement's own.
  stopMakingOriginalsAhead(state);
  ahead.stage = Stage::None;
  if (!ready) return false;
  for (size_t i = 0; i < kOriginalNames.size(); ++i)
    if (!stillAsMade(state, i)) return false;
  for (size_t i = 0; i < kOriginalNames.size(); ++i) {
    plan->originalSizes[i] = static_cast<int64_t>(ahead.made[i].size);
    plan->originalDevices[i] = ahead.made[i].device;
    plan->originalInodes[i] = ahead.made[i].inode;
  }
  return true;
}

std::string giveUpOriginalsAhead(RunState& state) {
  setExitCleanup(nullptr);
  if (!state.originalsAhead.begun) {
    state.originalsAhead.stage = Stage::None;
    return "";
  }
  return dropOriginalsAhead(state);
}

}  // namespace kinlex
