#include "database/rewrite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "database/new_files.h"
#include "layout/formats.h"
#include "platform/files.h"
#include "run/name_entries.h"
#include "run/phase_message.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "store/array_slots.h"
#include "store/virtual_array.h"

namespace kinlex {

uint16_t mapReference(RunState& state, uint32_t r) {
  if (state.nameCount < 0 || r > static_cast<uint32_t>(state.nameCount)) return 0;
  fetchElement(state.tableHandle, static_cast<int32_t>(r), &workEntry);
  return static_cast<uint16_t>(workEntry.newNumber);
}

namespace {

// `newNumberOf(r)` gives the new value of reference r (mapReference, or the
// phase's table of its results). Taken by value, so that what it holds
// stays in registers while the record's bytes are written. Returns how many
// references lie above nameCount (to be cleared).
template <typename NewNumberOf, size_t RefCount, size_t FieldCount>
int32_t buildRecord(int32_t nameCount, const NewNumberOf newNumberOf, const uint8_t* oldRecord, uint8_t* newRecord,
                    int length, bool deleted, const std::array<int, RefCount>& refOffsets,
                    const std::array<ValueFieldSpot, FieldCount>& valueFields) {
  std::memcpy(newRecord, oldRecord, static_cast<size_t>(length));
  if (deleted) return 0;
  int32_t cleared = 0;
#pragma GCC unroll 24
  for (int offset : refOffsets) {
    const uint16_t reference = readRef(oldRecord, offset);
    if (reference > nameCount) ++cleared;
    encodeRef(newNumberOf(reference), newRecord + offset);
  }
#pragma GCC unroll 8
  for (const ValueFieldSpot& field : valueFields) normalizeValueField(newRecord + field.offset, field.length);
  return cleared;
}

}  // namespace

NewNumberTable::NewNumberTable(RunState& state) : numbers_(65536, 0) {
  const int64_t last = std::min<int64_t>(state.nameCount, kMaxNameNumber);
  ArrayReadView table;
  const bool direct = last >= 0 && readNameEntries(state.tableHandle, last, &table);
  if (!direct) {
    for (int64_t r = 0; r <= last; ++r)
      numbers_[static_cast<size_t>(r)] = mapReference(state, static_cast<uint32_t>(r));
    return;
  }
  // The numbers read where the entries lie, without copying each entry;
  // then workEntry is left holding entry `last`, as the loop of
  // mapReference above leaves it. Nothing after the rewrite reads
  // workEntry before it fetches what it needs, but it is shared state:
  // both ways leave it the same, and a test pins it.
  for (int64_t r = 0; r <= last; ++r) {
    const int32_t number = entryInt(table.element(static_cast<uint32_t>(r)), offsetof(NameEntry, newNumber));
    numbers_[static_cast<size_t>(r)] = static_cast<uint16_t>(number);
  }
  fetchElement(state.tableHandle, static_cast<int32_t>(last), &workEntry);
}

namespace {

template <size_t RefCount, size_t FieldCount>
void buildRecordMapped(RunState& state, const uint8_t* oldRecord, uint8_t* newRecord, int length, bool deleted,
                       const std::array<int, RefCount>& refOffsets,
                       const std::array<ValueFieldSpot, FieldCount>& valueFields) {
  state.summary.clearedReferences += buildRecord(
      state.nameCount, [&state](uint16_t r) { return mapReference(state, r); }, oldRecord, newRecord, length, deleted,
      refOffsets, valueFields);
}

// count records one after another, each from the old one in its place, for
// a file whose records have this length, deletion mark, references and
// value fields (fixed here, so that the loops over them unroll).
template <int Length, bool (*IsDeleted)(const uint8_t*), const auto& RefOffsets, const auto& ValueFields>
void buildRunFromTable(RunState& state, const NewNumberTable& table, const uint8_t* oldRecords, uint8_t* newRecords,
                       int64_t count) {
  const uint16_t* numbers = table.numbers();
  const int32_t nameCount = state.nameCount;
  int32_t cleared = 0;
  for (int64_t k = 0; k < count; ++k) {
    const size_t at = static_cast<size_t>(k) * Length;
    cleared += buildRecord(
        nameCount, [numbers](uint16_t r) { return numbers[r]; }, oldRecords + at, newRecords + at, Length,
        IsDeleted(oldRecords + at), RefOffsets, ValueFields);
  }
  state.summary.clearedReferences += cleared;
}

struct RewriteJob {
  const char* phaseMessage;
  const char* oldName;
  const char* newName;
  int recordLength;
  int32_t count;
  bool rulerPerRecord;  // the marriages phase draws the ruler before every record
  void (*build)(RunState&, const NewNumberTable&, const uint8_t*, uint8_t*, int64_t);
};

// A failure of the file layer while the new files are written.
[[noreturn]] void failWriting(RunState& state) { stopWritingNewFiles(state, state.files->lastError().describe()); }

void openOrStop(RunState& state, RecordFile& file, const std::string& name, int length, OpenMode mode,
                RecordBuffering buffering = RecordBuffering::WriteThrough) {
  if (file.open(*state.files, name, length, mode, buffering) != 0) failWriting(state);
}

void checkWritten(RunState& state, const std::string& name, int recordLength, int32_t count) {
  const int64_t expected = (static_cast<int64_t>(count) + 1) * recordLength;
  const int64_t size = fileSize(*state.files, name);
  if (size < 0) failWriting(state);
  if (size != expected) {
    stopWritingNewFiles(state, name + " does not have the size it was written with:\nit has " +
                                   std::to_string(size) + " bytes, " + std::to_string(expected) + " were written.");
  }
}

void rewriteFile(RunState& state, const RewriteJob& job, const NewNumberTable& newNumbers) {
  showPhaseMessage(state, job.phaseMessage);
  const std::string oldName = state.dataPath + job.oldName;
  const std::string newName = state.dataPath + job.newName;
  RecordFile oldFile;
  RecordFile newFile;
  std::vector<uint8_t> header(static_cast<size_t>(job.recordLength));

  openOrStop(state, oldFile, oldName, job.recordLength, OpenMode::Read);
  if (oldFile.readRecord(1, header.data()) != 0) failWriting(state);
  // Emptied first: a longer file left by an interrupted run must not keep
  // its records behind the last one written here.
  // Written in order, so the records go out in long runs.
  openOrStop(state, newFile, newName, job.recordLength, OpenMode::Truncate, RecordBuffering::WriteBehind);
  beginNewFile(state, oldName, newName);
  if (newFile.writeRecord(1, header.data()) != 0) failWriting(state);

  if (!job.rulerPerRecord) startProgress();
  // The old records are taken where they lie in the read-ahead window and
  // the new ones built where they are gathered for writing, a run at a
  // time. The display is shown, and the files' calls made, in the order of
  // one record after another: the progress of a record before it is read.
  ProgressSteps steps(job.count);
  const size_t length = static_cast<size_t>(job.recordLength);
  for (int64_t i = 1; i <= job.count;) {
    steps.showIfDue(i, job.rulerPerRecord);
    const uint8_t* oldRecords = nullptr;
    int64_t seen = 0;
    if (oldFile.viewRecords(i + 1, job.count - i + 1, &oldRecords, &seen) != 0) failWriting(state);
    uint8_t* newRecords = nullptr;
    int64_t granted = 0;
    if (newFile.reserveRecords(i + 1, seen, &newRecords, &granted) != 0) failWriting(state);
    const int64_t run = std::min(seen, granted);
    // Built in stretches between the steps to show.
    for (int64_t j = i; j < i + run;) {
      steps.showIfDue(j, job.rulerPerRecord);
      const int64_t upTo = std::min(i + run, steps.nextDue());
      const size_t at = static_cast<size_t>(j - i) * length;
      job.build(state, newNumbers, oldRecords + at, newRecords + at, upTo - j);
      j = upTo;
    }
    i += run;
  }

  // Forced to disk by the replacement, with the other new files, so that
  // one commit of the file system's journal takes them all; closing hands
  // the rest of it to the disk's writeback meanwhile.
  if (oldFile.close() != 0) failWriting(state);
  if (newFile.close() != 0) failWriting(state);
  checkWritten(state, newName, job.recordLength, job.count);
}

}  // namespace

void buildIndividualRecord(RunState& state, const uint8_t* oldRecord, uint8_t* newRecord) {
  buildRecordMapped(state, oldRecord, newRecord, kIndividualRecordLength, isDeletedIndividual(oldRecord),
              individualRefOffsets, individualValueFields);
}

void buildMarriageRecord(RunState& state, const uint8_t* oldRecord, uint8_t* newRecord) {
  buildRecordMapped(state, oldRecord, newRecord, kMarriageRecordLength, isDeletedMarriage(oldRecord), marriageRefOffsets,
              marriageValueFields);
}

void rewriteIndividuals(RunState& state, const NewNumberTable& numbers) {
  rewriteFile(state,
              {"Establishing the new INDIV2.DAT", kIndividualFile, kNewIndividualFile, kIndividualRecordLength,
               state.individualCount, false,
               buildRunFromTable<kIndividualRecordLength, isDeletedIndividual, individualRefOffsets,
                                 individualValueFields>},
              numbers);
}

void rewriteMarriages(RunState& state, const NewNumberTable& numbers) {
  rewriteFile(state,
              {"Establishing the new MARR2.DAT", kMarriageFile, kNewMarriageFile, kMarriageRecordLength,
               state.marriageCount, true,
               buildRunFromTable<kMarriageRecordLength, isDeletedMarriage, marriageRefOffsets,
                                 marriageValueFields>},
              numbers);
}

void rewriteIndividuals(RunState& state) { rewriteIndividuals(state, NewNumberTable(state)); }

void rewriteMarriages(RunState& state) { rewriteMarriages(state, NewNumberTable(state)); }

}  // namespace kinlex
