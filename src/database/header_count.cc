/*
 * Gets the item count out of a database file's header record, parsing it only once the open, the
 * read and the close have each succeeded, since a failure ends the run.
 */
#include "database/header_count.h"

#include "layout/formats.h"
#include "platform/files.h"
#include "run/end_run.h"

namespace kinlex {

int32_t readHeaderCount(RunState& state, const std::string& fileName) {
  FileSystem& fs = *state.files;
  ByteStream stream;
  if (stream.open(fs, state.dataPath + fileName) != 0) stopWithFileError(fs.lastError());
  uint8_t header[kNameRecordLength];
  if (stream.read(kNameRecordLength, header) != 0) stopWithFileError(fs.lastError());
  if (stream.close() != 0) stopWithFileError(fs.lastError());
  return parseHeaderCount(header, kNameRecordLength);
}

}  // namespace kinlex
