#include "database/counting.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "database/header_count.h"
#include "layout/formats.h"
#include "platform/background_work.h"
#include "platform/files.h"
#include "platform/work_threads.h"
#include "run/end_run.h"
#include "run/name_entries.h"
#include "run/phase_message.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "store/array_field_add.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"

namespace kinlex {
namespace {

void openForReading(RunState& state, RecordFile& file, const char* name, int recordLength) {
  if (file.open(*state.files, state.dataPath + name, recordLength, OpenMode::Read) != 0) {
    stopWithFileError(state.files->lastError());
  }
}

void closeFile(RunState& state, RecordFile& file) {
  if (file.close() != 0) stopWithFileError(state.files->lastError());
}

// The uses counted for a whole file first, then added to the table's use
// counts where the entries lie. The counts in the table end the same as
// with countReference for every reference.
class UseCounts {
 public:
  // A count for every value a reference can hold, so counting takes no
  // test; values that name no name (0, above the name count) are dropped
  // when the counts are added. The empty references (0) of each field go
  // to a count of that field's own, so that they do not all wait on one
  // count in memory.
  explicit UseCounts(const RunState& state)
      : used_(static_cast<size_t>(std::min<int32_t>(std::max<int32_t>(state.nameCount, 0), kMaxNameNumber))),
        counts_(65536 + kEmptyCounts, 0) {}

  // The references of one record at the given offsets, each field with
  // its offset fixed when compiling, so that none costs more than its load
  // and its increment.
  template <const auto& Offsets>
  void countRecord(const uint8_t* record) {
    static_assert(Offsets.size() <= kEmptyCounts);
    countFields<Offsets>(record, std::make_index_sequence<Offsets.size()>{});
  }

  // The highest reference counted that names a name, or 0.
  size_t highestCounted() const {
    for (size_t r = used_; r >= 1; --r)
      if (counts_[r] != 0) return r;
    return 0;
  }
  // The uses of the name whose old number is r (1..65535).
  int32_t usesOf(size_t r) const { return r <= used_ ? counts_[r] : 0; }

  void addToTable(RunState& state) const {
    addToElementField(state.tableHandle, offsetof(NameEntry, useCount), 1, counts_.data() + 1, used_);
    // workEntry is left holding the highest-numbered entry this file gave a
    // use, with its count, or as it was when the file named no name
    // (countReference, a reference at a time, leaves the entry of the last
    // reference counted). Nothing after the counting reads workEntry before
    // it fetches or sets what it needs; the shared record is left holding
    // an entry the phase counted all the same, and a test pins which.
    if (const size_t r = highestCounted(); r != 0) fetchElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
  }

 private:
  template <const auto& Offsets, size_t... K>
  void countFields(const uint8_t* record, std::index_sequence<K...>) {
    (countField(readRef(record, Offsets[K]), K), ...);
  }
  void countField(uint16_t r, size_t k) { ++counts_[r != 0 ? r : 65536 + k]; }

  static constexpr size_t kEmptyCounts = 32;
  size_t used_;  // references 1..used_ name a name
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

namespace {

// The references of every record not marked deleted, the records taken
// where they lie in the read-ahead window, with the progress of each record
// shown before it is read.
template <bool (*Deleted)(const uint8_t*), const auto& RefOffsets>
UseCounts countFile(RunState& state, const char* name, int recordLength, int32_t count, bool rulerPerRecord) {
  RecordFile file;
  openForReading(state, file, name, recordLength);
  if (!rulerPerRecord) startProgress();
  UseCounts uses(state);
  ProgressSteps steps(count);
  const size_t length = static_cast<size_t>(recordLength);
  for (int64_t i = 1; i <= count;) {
    steps.showIfDue(i, rulerPerRecord);
    const uint8_t* records = nullptr;
    int64_t seen = 0;
    if (file.viewRecords(i + 1, count - i + 1, &records, &seen) != 0) stopWithFileError(state.files->lastError());
    for (int64_t j = i; j < i + seen;) {
      steps.showIfDue(j, rulerPerRecord);
      const int64_t upTo = std::min(i + seen, steps.nextDue());
      for (const uint8_t* record = records + static_cast<size_t>(j - i) * length;
           j < upTo; ++j, record += length)
        if (!Deleted(record)) uses.countRecord<RefOffsets>(record);
    }
    i += seen;
  }
  closeFile(state, file);
  return uses;
}

UseCounts individualUses(RunState& state) {
  showPhaseMessage(state, "Search each individual and count the names");
  return countFile<isDeletedIndividual, individualRefOffsets>(state, kIndividualFile, kIndividualRecordLength,
                                                              state.individualCount, false);
}

UseCounts marriageUses(RunState& state) {
  showPhaseMessage(state, "Search the marriages and count the names");
  return countFile<isDeletedMarriage, marriageRefOffsets>(state, kMarriageFile, kMarriageRecordLength,
                                                          state.marriageCount, true);
}

// Entries a part of the adding of the uses takes at least: fewer cost more
// in waking a thread than they save.
constexpr uint32_t kEntriesPerUsesPart = 8192;

// The uses of both files added to the sorted table, each entry's by its old
// number; workEntry is left as the two counting phases in turn leave it:
// the entry of the highest reference the marriages counted, or else the
// individuals, with all its uses. A table the store cannot show holds no
// entry to add to.
void addUsesByOldNumber(RunState& state, const UseCounts& individuals, const UseCounts& marriages) {
  ArrayView table;
  if (state.nameCount < 1 || !lookupNameEntries(state.tableHandle, state.nameCount, &table)) return;
  const size_t marriagesLast = marriages.highestCounted();
  const size_t lastCounted = marriagesLast != 0 ? marriagesLast : individuals.highestCounted();
  // Each entry gets its own uses, so the entries are shared out among the
  // work threads; the sort left them in another processor's cache, and a
  // few threads wait for them side by side. Each range notes its last
  // entry of the last name counted.
  const auto n = static_cast<uint32_t>(state.nameCount);
  std::atomic<uint32_t> lastEntry{0};
  runRanges(n, kEntriesPerUsesPart, [&](uint32_t from, uint32_t to) {
    uint32_t last = 0;
    for (uint32_t k = from + 1; k <= to; ++k) {
      uint8_t* entry = table.element(k);
      const int32_t old = entryInt(entry, offsetof(NameEntry, oldNumber));
      if (old < 1) continue;
      const auto r = static_cast<size_t>(old);
      // Added as the table's own adding does, wrapping round as 32 bits.
      for (const int32_t uses : {individuals.usesOf(r), marriages.usesOf(r)}) {
        if (uses == 0) continue;
        const auto sum =
            static_cast<uint32_t>(entryInt(entry, offsetof(NameEntry, useCount))) + static_cast<uint32_t>(uses);
        setEntryInt(entry, offsetof(NameEntry, useCount), static_cast<int32_t>(sum));
      }
      if (r == lastCounted) last = k;
    }
    for (uint32_t seen = lastEntry.load(); last > seen && !lastEntry.compare_exchange_weak(seen, last);) {
    }
  });
  // workEntry as the adding entry by entry leaves it: the last entry that
  // the last name counted was added to.
  if (const uint32_t last = lastEntry.load(); last != 0) std::memcpy(&workEntry, table.element(last), sizeof workEntry);
}

}  // namespace

void countIndividualNames(RunState& state) { individualUses(state).addToTable(state); }

void countMarriageNames(RunState& state) { marriageUses(state).addToTable(state); }

void countAndAlphabetizeNames(RunState& state) {
  // The sort orders the entries by their texts alone, so it runs beside
  // the counting, whose file work and screens stay on this thread; the
  // uses wait aside until the sort is done and go to the entries by their
  // old numbers, which the sort carries along.
  int16_t sortCode = 0;
  BackgroundWork sorting;
  sorting.start([&state, &sortCode] { sortCode = sortNamesAlphabetically(state); });
  const UseCounts individuals = individualUses(state);
  const UseCounts marriages = marriageUses(state);
  showPhaseMessage(state, kAlphabetizingMessage);
  sorting.wait();
  if (sortCode < 0) reportSortFailure(sortCode, true);
  addUsesByOldNumber(state, individuals, marriages);
}

}  // namespace kinlex
