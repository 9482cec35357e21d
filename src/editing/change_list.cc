#include "editing/change_list.h"

#include <vector>

#include "editing/identical_names.h"
#include "layout/formats.h"
#include "platform/console.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

std::string changeListName(const RunState& state) { return state.dataPath + kChangeListFile; }

// Closes the open change list, so that what it gathered is written, and
// opens it again with the given buffering.
void reopenChangeList(RunState& state, RecordBuffering buffering) {
  if (state.changeList.close() != 0) stopWithFileError(state.files->lastError());
  if (state.changeList.open(*state.files, changeListName(state), kChangeRecordLength, OpenMode::Update, buffering) != 0)
    stopWithFileError(state.files->lastError());
}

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

AppliedChange appliedChange(const ChangeRecord& change, int32_t nameCount) {
  const bool changesOne = change.oldRef != 0 && change.oldRef <= nameCount;
  if (!changesOne) return AppliedChange{};
  return AppliedChange{change.oldRef, change.newRef <= nameCount ? change.newRef : 0};
}

void convertChangeList(RunState& state) {
  // Every live record is read first, then all are written back as one run
  // of records (withdrawn ones with the bytes they hold) rather than one
  // write each: the list is opened again for the run and then once more as
  // openChangeList leaves it, written through.
  std::vector<ChangeRecord> changes;
  changes.reserve(static_cast<size_t>(state.changeCount > 0 ? state.changeCount : 0));
  std::vector<ChangeRecord> before;
  before.reserve(changes.capacity());
  for (int32_t k = 1; k <= state.changeCount; ++k) {
    ChangeRecord change = readChange(state, k);
    before.push_back(change);
    if (change.oldRef != 0) {
      uint16_t newRef = 0;
      if (change.newRef != 0) {
        fetchElement(state.tableHandle, change.newRef, &workEntry);
        newRef = static_cast<uint16_t>(workEntry.oldNumber);
      }
      fetchElement(state.tableHandle, change.oldRef, &workEntry);
      change = ChangeRecord{static_cast<uint16_t>(workEntry.oldNumber), newRef};
    }
    changes.push_back(change);
  }
  if (!changes.empty()) {
    reopenChangeList(state, RecordBuffering::WriteBehind);
    for (size_t k = 0; k < changes.size(); ++k)
      writeChange(state, static_cast<int32_t>(k) + 1, changes[k].oldRef, changes[k].newRef);
    reopenChangeList(state, RecordBuffering::WriteThrough);
  }
  state.changesConverted = true;
  // The identical-name search's answer stays good for the converted
  // records when they name the same entries as before.
  noteChangeListConverted(state, before, changes);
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
