#include "database/counting.h"

#include <algorithm>
#include <vector>

#include "database/header_count.h"
#include "layout/formats.h"
#include "platform/files.h"
#include "run/end_run.h"
#include "run/phase_message.h"
#include "run/progress.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

void openForReading(RunState& state, RecordFile& file, const char* name, int recordLength) {
  if (file.open(*state.files, state.dataPath + name, recordLength, OpenMode::Read) != 0) {
    stopWithFileError(state.files->lastError());
  }
}

void readItem(RunState& state, RecordFile& file, int64_t item, uint8_t* record) {
  if (file.readRecord(item + 1, record) != 0) stopWithFileError(state.files->lastError());
}

void closeFile(RunState& state, RecordFile& file) {
  if (file.close() != 0) stopWithFileError(state.files->lastError());
}

// The uses counted for a whole file first, then added to the table: one
// fetch and store per name used instead of one per reference. The counts
// in the table end the same as with countReference for every reference.
class UseCounts {
 public:
  explicit UseCounts(const RunState& state)
      : nameCount_(state.nameCount < 0 ? 0 : static_cast<uint32_t>(state.nameCount)),
        counts_(static_cast<size_t>(std::min<uint32_t>(nameCount_, 65535)) + 1, 0) {}

  void count(uint16_t r) {
    if (r == 0 || r > nameCount_) return;
    ++counts_[r];
  }

  void addToTable(RunState& state) const {
    for (size_t r = 1; r < counts_.size(); ++r) {
      if (counts_[r] == 0) continue;
      fetchElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
      workEntry.useCount += counts_[r];
      storeElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
    }
  }

 private:
  uint32_t nameCount_;
  std::vector<int32_t> counts_;
};

}  // namespace

void readRecordCounts(RunState& state) {
  state.individualCount = readHeaderCount(state, kIndividualFile);
  state.marriageCount = readHeaderCount(state, kMarriageFile);
}

void countReference(RunState& state, uint32_t r) {
  if (r == 0 || r > static_cast<uint32_t>(state.nameCount < 0 ? 0 : state.nameCount)) return;
  fetchElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
  workEntry.useCount += 1;
  storeElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
}

void countIndividualNames(RunState& state) {
  showPhaseMessage(state, "Search each individual and count the names");
  RecordFile file;
  openForReading(state, file, kIndividualFile, kIndividualRecordLength);
  startProgress();
  UseCounts uses(state);
  uint8_t record[kIndividualRecordLength];
  for (int64_t i = 1; i <= state.individualCount; ++i) {
    showProgress(static_cast<int32_t>(i), state.individualCount);
    readItem(state, file, i, record);
    if (isDeletedIndividual(record)) continue;
    for (int offset : individualRefOffsets) uses.count(readRef(record, offset));
  }
  closeFile(state, file);
  uses.addToTable(state);
}

void countMarriageNames(RunState& state) {
  showPhaseMessage(state, "Search the marriages and count the names");
  RecordFile file;
  openForReading(state, file, kMarriageFile, kMarriageRecordLength);
  UseCounts uses(state);
  uint8_t record[kMarriageRecordLength];
  for (int64_t i = 1; i <= state.marriageCount; ++i) {
    startProgress();
    showProgress(static_cast<int32_t>(i), state.marriageCount);
    readItem(state, file, i, record);
    if (isDeletedMarriage(record)) continue;
    for (int offset : marriageRefOffsets) uses.count(readRef(record, offset));
  }
  closeFile(state, file);
  uses.addToTable(state);
}

}  // namespace kinlex
