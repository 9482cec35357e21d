#include "database/validation.h"

#include <cstdint>
#include <string>
#include <vector>

#include "database/header_count.h"
#include "run/phase_message.h"
#include "run/end_run.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "layout/formats.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

constexpr const char* kNothingChanged = "KINLEX has stopped; nothing has been changed.";

struct DatabaseFile {
  const char* name;
  const char* oldName;  // where the replacement keeps the file as it is now
  int recordLength;
  const char* items;  // what the header counts, for the messages
  const char* item;   // one of them
};

std::string counted(int64_t count, const DatabaseFile& file) {
  return std::to_string(count) + " " + (count == 1 ? file.item : file.items);
}

// A file with whole records behind the count its header states.
struct RecordsBehindCount {
  DatabaseFile file;
  int32_t stated = 0;
  int64_t held = 0;
};

// Stops the run unless the file can be read and holds the header record and
// every record its header states. Returns the stated count; a file with
// whole records behind it is added to `behind`.
int32_t checkFile(RunState& state, const DatabaseFile& file, std::vector<RecordsBehindCount>& behind) {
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
  if (held > stated) behind.push_back({file, stated, held});
  return stated;
}

// The rebuild reads and writes only the records a header counts, so the
// ones behind it would be missing from the new file: the user is told, and
// only F1 goes on. Any other key ends the run before anything is written.
void askAboutRecordsBehindCount(RunState& state, const RecordsBehindCount& found) {
  const std::string fullName = state.dataPath + found.file.name;
  const std::string items = found.file.items;
  const std::string text = fullName + " holds more records than its header states:\nthe header states " +
                           counted(found.stated, found.file) + ", the file holds " + std::to_string(found.held) +
                           ".\n\nThe rebuild keeps only the " + items + " that the header counts: the " +
                           counted(found.held - found.stated, found.file) +
                           " behind the count would be dropped from the new " + found.file.name +
                           " (they stay in " + found.file.oldName + ").";
  if (showMessageForKey(text, "Push the F1 key to continue, any other key to stop with nothing changed.") == kKeyF1)
    return;
  // The prompt gives way to what the key did; the screen stays as the last one.
  clearScreen();
  showMessage(text + "\n\n" + kNothingChanged);
  endRun(kExitRefused);
}

}  // namespace

void checkDatabaseFiles(RunState& state) {
  std::vector<RecordsBehindCount> behind;
  const int32_t names = checkFile(state, {kNameFile, kOldNameFile, kNameRecordLength, "names", "name"}, behind);
  if (names > kMaxNameNumber) {
    stopWithMessage(state.dataPath + kNameFile + " states " + std::to_string(names) +
                    " names.\nName numbers have 16 bits, so KINLEX can handle no more than 65,535 names.\n\n" +
                    kNothingChanged);
  }
  checkFile(state, {kIndividualFile, kOldIndividualFile, kIndividualRecordLength, "individuals", "individual"}, behind);
  checkFile(state, {kMarriageFile, kOldMarriageFile, kMarriageRecordLength, "marriages", "marriage"}, behind);
  for (const RecordsBehindCount& found : behind) askAboutRecordsBehindCount(state, found);
  // The notices drew over the phase's screen.
  if (!behind.empty()) showPhaseMessage(state, state.phaseMessage);
}

}  // namespace kinlex
