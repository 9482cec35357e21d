#include "editing/change_list.h"

#include "layout/formats.h"
#include "platform/console.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

std::string changeListName(const RunState& state) { return state.dataPath + kChangeListFile; }

}  // namespace

void openChangeList(RunState& state) {
  if (state.changeList.isOpen()) state.changeList.close();
  if (state.changeList.open(*state.files, changeListName(state), kChangeRecordLength, OpenMode::Update) != 0) {
    stopWithFileError(state.files->lastError());
  }
  state.changeCount = 0;
}

void writeChange(RunState& state, int32_t k, uint16_t oldRef, uint16_t newRef) {
  uint8_t record[kChangeRecordLength];
  encodeWord(oldRef, record);
  encodeWord(newRef, record + 2);
  if (state.changeList.writeRecord(k, record) != 0) stopWithFileError(state.files->lastError());
}

ChangeRecord readChange(RunState& state, int32_t k) {
  uint8_t record[kChangeRecordLength];
  if (state.changeList.readRecord(k, record) != 0) stopWithFileError(state.files->lastError());
  return ChangeRecord{readRef(record, 0), readRef(record, 2)};
}

void convertChangeList(RunState& state) {
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    ChangeRecord change = readChange(state, k);
    if (change.oldRef == 0) continue;
    uint16_t newRef = 0;
    if (change.newRef != 0) {
      fetchElement(state.tableHandle, change.newRef, &workEntry);
      newRef = static_cast<uint16_t>(workEntry.oldNumber);
    }
    fetchElement(state.tableHandle, change.oldRef, &workEntry);
    uint16_t oldRef = static_cast<uint16_t>(workEntry.oldNumber);
    writeChange(state, k, oldRef, newRef);
  }
  state.changesConverted = true;
}

void deleteChangeList(RunState& state) {
  if (state.changeList.isOpen() && state.changeList.close() != 0) stopWithFileError(state.files->lastError());
  std::string name = changeListName(state);
  if (state.files->fileExists(name) && state.files->deleteFile(name) != 0) {
    stopWithFileError(state.files->lastError());
  }
}

void quitEditing(RunState& state) {
  const ColourPair screen = state.palette.screenColours;
  setColours(screen.foreground, screen.background);
  clearScreen();
  deleteChangeList(state);
  endRun();
}

}  // namespace kinlex
