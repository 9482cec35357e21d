#include "rebuild/draft_copy.h"

namespace kinlex {
namespace {

// The copy is handed to the disk's writeback a piece at a time while it is
// made, so that the disk works while the rest is copied.
constexpr uint64_t kWritebackPiece = 1 << 20;

}  // namespace

int openDraftCopy(FileSystem& fs, const std::string& from, const std::string& to,
                  std::unique_ptr<FileHandle>* source, std::unique_ptr<FileHandle>* draft) {
  *source = fs.open(from, OpenMode::Read);
  if (!*source) return -1;
  *draft = fs.open(to, OpenMode::Truncate);
  return *draft ? 0 : -1;
}

int copyDraftPiece(FileHandle& source, FileHandle& draft, char* buffer, size_t size, uint64_t* offset,
                   uint64_t* handedOn, size_t* got) {
  *got = 0;
  if (source.readAt(*offset, buffer, size, got) != 0) return -1;
  if (*got > 0 && draft.writeAt(*offset, buffer, *got) != 0) return -1;
  *offset += *got;
  if (*offset - *handedOn >= kWritebackPiece) {
    draft.startWriteback(*handedOn, *offset - *handedOn);
    *handedOn = *offset;
  }
  return 0;
}

int closeDraftCopy(FileHandle& draft, uint64_t* written) {
  if (draft.sync() != 0 || draft.size(written) != 0 || draft.close() != 0) return -1;
  return 0;
}

}  // namespace kinlex
