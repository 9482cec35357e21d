#include "table/name_loading.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "layout/formats.h"
#include "platform/background_work.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "platform/work_threads.h"
#include "platform/zeroed_memory.h"
#include "run/end_run.h"
#include "run/name_entries.h"
#include "run/phase_message.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "store/array_slots.h"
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

// Puts into name the first `length` bytes of text (which has at least
// kNameLength bytes to read), blanks after them: a word at a time where
// the host keeps the first byte lowest, so that the words read back whole.
void setPaddedName(char* name, const uint8_t* text, size_t length) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    uint64_t words[2];
    std::memcpy(words, text, sizeof words);
    for (size_t w = 0; w < 2; ++w) {
      const size_t have = length > 8 * w ? std::min<size_t>(length - 8 * w, 8) : 0;
      const uint64_t kept = have == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * have)) - 1;
      words[w] = (words[w] & kept) | (kBlanks & ~kept);
    }
    std::memcpy(name, words, sizeof words);
  } else {
    std::memset(name, ' ', kNameLength);
    std::memcpy(name, text, std::min<size_t>(length, kNameLength));
  }
}

// The parts the entries are made in: a few for each work thread, so that
// the threads that begin first take the parts of those that wake later;
// none shorter than kFewestPerPart, which would cost more in waking a
// helper than it saves.
constexpr uint32_t kMostParts = 16;
constexpr uint32_t kFewestPerPart = 2048;

// Each record is read into its own entry's place, behind the name field,
// until the entry is made from it: no buffer beside the table is needed,
// and making an entry touches no other entry's bytes.
constexpr size_t kRecordPlace = offsetof(NameEntry, upperName);
static_assert(kRecordPlace >= kNameLength && kRecordPlace + kNameRecordLength <= sizeof(NameEntry));

// The numbers the loading gives the entry of name `number`: its old
// number, no uses, no new number and no links.
void setLoadingNumbers(NameEntry& entry, int32_t number) {
  entry.useCount = 0;
  entry.oldNumber = number;
  entry.newNumber = 0;
  entry.leftLink = 0;
  entry.rightLink = 0;
}

// Makes the entry of name `number` in its place from the record read
// there: the creation fill with the old number, the counts and links
// cleared and the restyled name; its fingerprint is that of the text as
// the file holds it (cut to the table's 16 characters, or padded with
// blanks).
void makeEntry(uint8_t* place, int32_t number, const NameEntry& fill, const CapitalizationRules& rules,
               uint64_t* fingerprint) {
  uint8_t record[kNameRecordLength];
  std::memcpy(record, place + kRecordPlace, sizeof record);
  NameEntry entry = fill;
  setLoadingNumbers(entry, number);
  uint8_t text[kNameTextLength];
  const size_t length = nameRecordTextLength(record);
  std::memcpy(text, record + kNameTextOffset, kNameTextLength);
  setPaddedName(entry.name, text, length);
  *fingerprint = nameTextFingerprint(entry.name);
  const size_t styled = capitalizeName(reinterpret_cast<char*>(text), length, rules);
  setPaddedName(entry.name, text, styled);
  std::memcpy(place, &entry, sizeof entry);
}

// Makes the entries 1..last (read into their places) and notes their
// fingerprints, in parts on the work threads: each part makes a range of
// entries of its own and touches nothing else, so the table is the same
// whatever the number of threads.
void makeEntries(RunState& state, const ArrayView& table, const NameEntry& fill, int32_t last) {
  if (last < 1) return;
  std::vector<uint64_t>& fingerprints = state.edits.loadedNameFingerprints;
  fingerprints.resize(static_cast<size_t>(last) + 1);
  const auto count = static_cast<uint32_t>(last);
  const uint32_t parts = std::clamp<uint32_t>(count / kFewestPerPart, 1, kMostParts);
  uint64_t* const noted = fingerprints.data();
  const CapitalizationRules rules = state.rules;
  runParts(parts, [&](uint32_t part) {
    const auto from = 1 + static_cast<uint32_t>(uint64_t{count} * part / parts);
    const auto to = 1 + static_cast<uint32_t>(uint64_t{count} * (part + 1) / parts);
    for (uint32_t i = from; i < to; ++i) makeEntry(table.element(i), static_cast<int32_t>(i), fill, rules, noted + i);
  });
}

// workEntry as storing each entry from it left it: the last entry made,
// or, when the read of name `failed` failed, its number set on the entry
// before it (or on the creation fill when it was the first).
void leaveWorkEntry(const ArrayView& table, int32_t last, int32_t failed) {
  if (last >= 1) std::memcpy(&workEntry, table.element(static_cast<uint32_t>(last)), sizeof workEntry);
  if (failed != 0) setLoadingNumbers(workEntry, failed);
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

  // Grown to the records read once they are read, so a damaged count costs
  // no memory ahead: room is made at once only for the records the file, as
  // fingerprinted, holds.
  state.edits.loadedNameFingerprints.assign(1, 0);
  if (state.loadedFiles[0].taken && state.nameCount > 0) {
    const uint64_t records = state.loadedFiles[0].size / kNameRecordLength;
    state.edits.loadedNameFingerprints.reserve(
        static_cast<size_t>(std::min<uint64_t>(records, static_cast<uint64_t>(state.nameCount) + 1)));
  }
  startProgress();
  if (state.nameCount > 0) {
    const NameEntry fill = workEntry;
    ArrayView table;
    if (!lookupNameEntries(state.tableHandle, state.nameCount, &table)) reportCreationFailure(kArrayBadHandle);
    // The reading below fills the table from its start, each fresh page
    // costing it a fault of some microseconds: the background thread asks
    // for the pages meanwhile, from the end, and leaves them as they are.
    BackgroundWork pages;
    uint8_t* const first = table.element(0);
    const size_t bytes = static_cast<size_t>(state.nameCount + 1) * sizeof(NameEntry);
    pages.start([first, bytes] { prefaultPages(first, bytes); });
    // The display is called only at the steps where it draws something new
    // (and every 64th, the last): the others would leave the same screen.
    ProgressSteps steps(state.nameCount);
    for (int32_t i = 1; i <= state.nameCount; ++i) {
      steps.showIfDue(i);
      uint8_t* const place = table.element(static_cast<uint32_t>(i));
      // Most records are read ahead whole: copied at once, with no call.
      if (const uint8_t* ahead = stream.takeBuffered(kNameRecordLength)) {
        std::memcpy(place + kRecordPlace, ahead, kNameRecordLength);
        continue;
      }
      if (stream.read(kNameRecordLength, place + kRecordPlace) != 0) {
        // The entries before this name are made as if stored one by one;
        // this one keeps the creation fill, whatever the read left there.
        std::memcpy(place, &fill, sizeof fill);
        makeEntries(state, table, fill, i - 1);
        leaveWorkEntry(table, i - 1, i);
        stopWithFileError(fs.lastError());
      }
    }
    makeEntries(state, table, fill, state.nameCount);
    leaveWorkEntry(table, state.nameCount, 0);
  }
  if (stream.close() != 0) stopWithFileError(fs.lastError());
}

}  // namespace kinlex
