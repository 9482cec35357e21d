#include "table/name_loading.h"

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

  // Grown record by record, so a damaged count costs no memory ahead.
  state.edits.loadedNames.assign(1, {});
  startProgress();
  for (int32_t i = 1; i <= state.nameCount; ++i) {
    showProgress(i, state.nameCount);
    workEntry.useCount = 0;
    workEntry.oldNumber = i;
    workEntry.newNumber = 0;
    workEntry.leftLink = 0;
    workEntry.rightLink = 0;
    if (stream.read(kNameRecordLength, record) != 0) stopWithFileError(fs.lastError());
    std::string text = nameRecordText(record);
    setEntryName(workEntry, text);
    state.edits.loadedNames.emplace_back();
    std::memcpy(state.edits.loadedNames.back().data(), workEntry.name, kNameLength);
    capitalizeName(text, state.rules);
    setEntryName(workEntry, text);
    storeElement(state.tableHandle, i, &workEntry);
  }
  if (stream.close() != 0) stopWithFileError(fs.lastError());
}

}  // namespace kinlex
