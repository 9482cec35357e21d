#include "database/validation.h"

#include <cstdint>
#include <string>

#include "database/formats.h"
#include "database/header_count.h"
#include "driver/phase_services.h"
#include "platform/files.h"

namespace kinlex {
namespace {

constexpr const char* kNothingChanged = "KINLEX has stopped; nothing has been changed.";

struct DatabaseFile {
  const char* name;
  int recordLength;
  const char* items;  // what the header counts, for the message
};

// Stops the run unless the file can be read and holds the header record and
// every record its header states. Returns the stated count.
int32_t checkFile(RunState& state, const DatabaseFile& file) {
  const std::string fullName = state.dataPath + file.name;
  const int64_t size = fileSize(*state.files, fullName);
  if (size < 0) stopWithFileError(state.files->lastError());
  if (size < file.recordLength) {
    stopWithMessage(fullName + " is too short to hold its header record:\nit has " + std::to_string(size) +
                    " bytes, a header record has " + std::to_string(file.recordLength) + ".\n\n" +
                    kNothingChanged);
  }
  const int32_t stated = readHeaderCount(state, file.name);
  const int64_t held = size / file.recordLength - 1;
  if (held < stated) {
    stopWithMessage(fullName + " is shorter than its header states:\nthe header states " +
                    std::to_string(stated) + " " + file.items + ", the file holds " + std::to_string(held) +
                    ".\n\n" + kNothingChanged);
  }
  return stated;
}

}  // namespace

void checkDatabaseFiles(RunState& state) {
  const int32_t names = checkFile(state, {kNameFile, kNameRecordLength, "names"});
  if (names > kMaxNameNumber) {
    stopWithMessage(state.dataPath + kNameFile + " states " + std::to_string(names) +
                    " names.\nName numbers have 16 bits, so KINLEX can handle no more than 65,535 names.\n\n" +
                    kNothingChanged);
  }
  checkFile(state, {kIndividualFile, kIndividualRecordLength, "individuals"});
  checkFile(state, {kMarriageFile, kMarriageRecordLength, "marriages"});
}

}  // namespace kinlex
