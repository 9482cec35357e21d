#include "rebuild/originals_ahead.h"

#include <memory>

#include "platform/content_checksum.h"
#include "platform/file_fingerprint.h"
#include "platform/program_exit.h"
#include "rebuild/copies_ahead_steps.h"
#include "rebuild/draft_copy.h"
#include "rebuild/original_set.h"
#include "rebuild/originals_beside.h"

namespace kinlex {
namespace {

using Stage = OriginalsAhead::Stage;

// While the copies are made ahead: given up without a word. One that could
// not be removed stays to be removed at the end of the run (tried again
// there), or emptied by the replacement that makes its own.
bool giveUp(RunState& state) {
  if (dropOriginalsAhead(state).empty()) setExitCleanup(nullptr);
  return false;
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
    if (!copiesWorthMaking(runsMaking(state))) {
      ahead.stage = Stage::None;
      return false;
    }
    // From the first copy made on, the copies go when the run ends before
    // the replacement takes them.
    RunState* run = &state;
    setExitCleanup([run] { return dropOriginalsAhead(*run); });
    beginCopies(ahead);
  }
  const CopiesMaking m = runsMaking(state);
  for (bool first = true;; first = false) {
    switch (ahead.stage) {
      case Stage::Copying:
        if (copiesStep(m) != 0) return giveUp(state);
        break;
      case Stage::Syncing:
        // A copy forced to disk may take the disk's time: a piece of its own.
        if (!first) return true;
        if (copiesStep(m) != 0) return giveUp(state);
        return ahead.stage == Stage::Syncing;
      case Stage::NotBegun:
      case Stage::Ready:
      case Stage::None:
      case Stage::Beside: return false;
    }
    if (std::chrono::steady_clock::now() - start >= slice) return true;
  }
}

void stopMakingOriginalsAhead(RunState& state) {
  OriginalsAhead& ahead = state.originalsAhead;
  // Copies made beside go on being made beside the rebuild.
  if (ahead.stage == Stage::Ready || ahead.stage == Stage::Beside) return;
  // Closed without a word: nothing of an incomplete copy is used.
  closeCopies(ahead);
}

bool takeOriginalsAhead(RunState& state, ReplacementJournal* plan) {
  takeBackOriginalsBeside(state, false);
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
  takeBackOriginalsBeside(state, true);
  if (!state.originalsAhead.begun) {
    state.originalsAhead.stage = Stage::None;
    return "";
  }
  return dropOriginalsAhead(state);
}

}  // namespace kinlex
