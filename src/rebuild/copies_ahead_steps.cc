#include "rebuild/copies_ahead_steps.h"

#include <memory>
#include <vector>

#include "platform/content_checksum.h"
#include "rebuild/draft_copy.h"
#include "rebuild/original_set.h"

namespace kinlex {
namespace {

using Stage = OriginalsAhead::Stage;

// 64 KiB a read and a write, each piece copied as writeOriginalDrafts
// copies its pieces. They are smaller than its 256 KiB: the browser holds
// the sound-alike index meanwhile, and the buffer adds to the run's peak of
// memory; the time is the idle time's, or the file-work thread's beside
// the run.
constexpr size_t kCopyChunk = 1 << 16;

// The next piece of file `ahead.file`: the file and its copy opened first;
// after the last piece the copy is checked against the loading's
// fingerprint. 0, or -1 when the copies must be given up.
int copyPiece(const CopiesMaking& m) {
  FileSystem& fs = m.fs;
  OriginalsAhead& ahead = m.ahead;
  const OriginalNames& names = kOriginalNames[ahead.file];
  const std::string current = m.dataPath + names.current;
  const std::string draftName = m.dataPath + names.draft;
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
  if (copyDraftPiece(*ahead.source, *draft, ahead.buffer.data(), ahead.buffer.size(), &ahead.offset, &ahead.handedOn,
                     &got) != 0)
    return -1;
  ahead.checksum.add(reinterpret_cast<const unsigned char*>(ahead.buffer.data()), got);
  if (got == ahead.buffer.size()) return 0;
  // The end of the file: the copy holds exactly the bytes copied, so it is
  // the file as loaded when they are (the checksum the loading's over the
  // same length); a file changed since is not copied ahead.
  if (ahead.source->close() != 0) return -1;
  ahead.source.reset();
  const FileFingerprint& loaded = m.loaded[ahead.file];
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
int syncOne(const CopiesMaking& m) {
  OriginalsAhead& ahead = m.ahead;
  std::unique_ptr<FileHandle>& draft = ahead.drafts[ahead.file];
  uint64_t written = 0;
  if (closeDraftCopy(*draft, &written) != 0) return -1;
  draft.reset();
  if (written != m.loaded[ahead.file].size) return -1;
  if (m.fs.fileInfo(m.dataPath + kOriginalNames[ahead.file].draft, &ahead.made[ahead.file]) != 0) return -1;
  if (++ahead.file == kOriginalNames.size()) {
    ahead.stage = Stage::Ready;
    ahead.buffer = std::vector<char>();
  }
  return 0;
}

}  // namespace

CopiesMaking runsMaking(RunState& state) {
  return CopiesMaking{*state.files, state.dataPath, state.loadedFiles, state.originalsAhead};
}

bool copiesWorthMaking(const CopiesMaking& m) {
  for (const FileFingerprint& loaded : m.loaded)
    if (!loaded.taken || loaded.modifiedNanoseconds < 0) return false;
  return findOriginals(m.fs, m.dataPath) == OriginalsPresence::None;
}

void beginCopies(OriginalsAhead& ahead) {
  ahead.stage = Stage::Copying;
  ahead.begun = true;
  ahead.file = 0;
  ahead.buffer.assign(kCopyChunk, 0);
}

int copiesStep(const CopiesMaking& m) { return m.ahead.stage == Stage::Copying ? copyPiece(m) : syncOne(m); }

void closeCopies(OriginalsAhead& ahead) {
  ahead.source.reset();
  for (std::unique_ptr<FileHandle>& draft : ahead.drafts) draft.reset();
  ahead.buffer = std::vector<char>();
  ahead.stage = Stage::None;
}

std::string dropOriginalsAhead(RunState& state) {
  OriginalsAhead& ahead = state.originalsAhead;
  // A copy given up is not worth a report of its closing: the handles go
  // silently, then the names.
  closeCopies(ahead);
  return removeOriginalDrafts(*state.files, state.dataPath);
}

}  // namespace kinlex
