#include "editing/change_list.h"

#include <vector>

#include "editing/identical_names.h"
#include "layout/formats.h"
#include "platform/console.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

std::string changeListName(const RunState& state) { return state.dataPath + kChangeListFile; }

constexpr size_t kRecordBytes = kChangeRecordLength;

// One record's bytes: oldRef, then newRef, each low byte first.
void encodeChange(uint16_t oldRef, uint16_t newRef, uint8_t* out) {
  encodeWord(oldRef, out);
  encodeWord(newRef, out + 2);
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
  uint8_t record[kRecordBytes];
  encodeChange(oldRef, newRef, record);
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
  // of records (withdrawn ones with the bytes they hold), which the list,
  // written through, writes as one write rather than one a record.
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
    std::vector<uint8_t> records(changes.size() * kRecordBytes);
    for (size_t k = 0; k < changes.size(); ++k)
      encodeChange(changes[k].oldRef, changes[k].newRef, &records[k * kRecordBytes]);
    if (state.changeList.writeRecords(1, static_cast<int64_t>(changes.size()), records.data()) != 0)
      stopWithFileError(state.files->lastError());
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
