// The steps of a making of the copies for the .ORG set ahead of the
// replacement, shared by the making in the name browser's idle time
// (rebuild/originals_ahead.h) and the one on the file-work thread
// (rebuild/originals_beside.h), so that both make the same calls of the
// file layer in the same order.
#pragma once

#include <array>
#include <string>

#include "platform/file_fingerprint.h"
#include "platform/file_system.h"
#include "run/run_state.h"

namespace kinlex {

// What a making works on: the run's file system and records in the idle
// time, the file-work thread's own beside the run.
struct CopiesMaking {
  FileSystem& fs;
  const std::string& dataPath;
  const std::array<FileFingerprint, 3>& loaded;
  OriginalsAhead& ahead;
};

CopiesMaking runsMaking(RunState& state);

// Whether the copies are worth making ahead: the set is to be made
// (findOriginals says None), and the loading's fingerprint of each file is
// one state of it, to check the copies against.
bool copiesWorthMaking(const CopiesMaking& m);

// The making begun (stage Copying): from here a copy may be there under its
// draft name.
void beginCopies(OriginalsAhead& ahead);

// One step: with stage Copying, the next 64 KiB of file `ahead.file` copied
// (the file and its copy opened first, the copy emptied or made and given
// the file's permissions, as writeOriginalDrafts does; after the last piece
// the copy checked against the loading's fingerprint, its writeback
// started, and the next file's turn, or Syncing after the last); with
// Syncing, copy `ahead.file` forced to disk, its length checked, closed and
// what it is noted (Ready after the last). 0, or -1 when the copies must be
// given up: a failing call, or a copy whose length or checksum is not the
// loading's (the file changed).
int copiesStep(const CopiesMaking& m);

// Lets go of the open files and the buffer without closing reports (stage
// None); the making is over.
void closeCopies(OriginalsAhead& ahead);

// Closes what is open of the run's making and removes every draft there
// is; "" or the failures.
std::string dropOriginalsAhead(RunState& state);

}  // namespace kinlex
