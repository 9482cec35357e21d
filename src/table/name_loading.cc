#include "table/name_loading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "layout/formats.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "store/virtual_array.h"
#include "styling/capitalize.h"

namespace kinlex {
namespace {

// The table cannot be had: the message, then the program ends at once,
// without the colour reset of endRun. Nothing has been written anywhere.
[[noreturn]] void reportCreationFailure(int code) {
  clearScreen();
  writeLine("An error occurred while creating the array for names.");
  writeLine("Error was" + std::to_string(code));
  presentScreen();
  exitProgram(kExitStopped);
}

}  // namespace

void loadNames(RunState& state) {
  showPhaseMessage(state, "Gathering information");
  FileSystem& fs = *state.files;
  ByteStream stream;
  if (stream.open(fs, state.dataPath + kNameFile) != 0) stopWithFileError(fs.lastError());

  uint8_t record[kNameRecordLength];
  if (stream.read(kNameRecordLength, record) != 0) stopWithFileError(fs.lastError());
  state.nameCount = parseHeaderCount(record, kNameRecordLength);

  // Entry 0 plus one entry per name; the sum is taken without signed
  // overflow so that a count near the 32-bit limit is refused by the store.
  arrayRequest.elementSize = sizeof(NameEntry);
  arrayRequest.elementCount = static_cast<int32_t>(static_cast<uint32_t>(state.nameCount) + 1u);
  const int16_t created = createArray(arrayRequest, &workEntry);
  if (created < 0) reportCreationFailure(created);
  state.tableHandle = created;

  // Grown record by record, so a damaged count costs no memory ahead: room
  // is made at once only for the records the file, as fingerprinted, holds.
  state.edits.loadedNameFingerprints.assign(1, 0);
  if (state.loadedFiles[0].taken && state.nameCount > 0) {
    const uint64_t records = state.loadedFiles[0].size / kNameRecordLength;
    state.edits.loadedNameFingerprints.reserve(
        static_cast<size_t>(std::min<uint64_t>(records, static_cast<uint64_t>(state.nameCount) + 1)));
  }
  startProgress();
  // The display is called only at the steps where it draws something new
  // (and every 64th, the last): the others would leave the same screen.
  ProgressSteps steps(state.nameCount);
  char text[kNameTextLength];
  for (int32_t i = 1; i <= state.nameCount; ++i) {
    if (steps.due(i)) {
      showProgress(i, state.nameCount);
      steps.shown(i);
    }
    workEntry.useCount = 0;
    workEntry.oldNumber = i;
    workEntry.newNumber = 0;
    workEntry.leftLink = 0;
    workEntry.rightLink = 0;
    if (stream.read(kNameRecordLength, record) != 0) stopWithFileError(fs.lastError());
    // The text as the file holds it (cut to the table's 16 characters, or
    // padded with blanks) for the fingerprint, then restyled in place.
    const size_t length = nameRecordTextLength(record);
    std::memcpy(text, record + kNameTextOffset, length);
    std::memset(workEntry.name, ' ', kNameLength);
    std::memcpy(workEntry.name, text, std::min<size_t>(length, kNameLength));
    state.edits.loadedNameFingerprints.push_back(nameTextFingerprint(workEntry.name));
    const size_t styled = capitalizeName(text, length, state.rules);
    std::memset(workEntry.name, ' ', kNameLength);
    std::memcpy(workEntry.name, text, std::min<size_t>(styled, kNameLength));
    storeElement(state.tableHandle, i, &workEntry);
  }
  if (stream.close() != 0) stopWithFileError(fs.lastError());
}

}  // namespace kinlex
