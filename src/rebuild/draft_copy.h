// The steps of copying a database file under its draft name that the
// replacement's copies (writeOriginalDrafts, in one go) and the copies
// made ahead (makeOriginalsAhead, a piece at a time over the browser's idle
// time) share, so that both make the same calls of the file layer for the
// same step. Each returns 0, or -1 with the reason in fs.lastError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kinlex {

// The database file `from` opened for reading, then the draft `to` emptied
// or made.
int openDraftCopy(FileSystem& fs, const std::string& from, const std::string& to,
                  std::unique_ptr<FileHandle>* source, std::unique_ptr<FileHandle>* draft);

// The next piece of the copy: up to `size` bytes of the source read at
// *offset into buffer (*got of them; 0 at the end of the file) and
// written to the draft at the same offset, *offset moved past them. Each
// time a megabyte more is copied than *handedOn, the disk is asked to start
// writing the copy up to *offset, which becomes *handedOn.
int copyDraftPiece(FileHandle& source, FileHandle& draft, char* buffer, size_t size, uint64_t* offset,
                   uint64_t* handedOn, size_t* got);

// A draft written: forced to disk, its length had (*written), closed.
int closeDraftCopy(FileHandle& draft, uint64_t* written);

}  // namespace kinlex
