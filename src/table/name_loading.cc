#include "table/name_loading.h"

#include <algorithm>
#include <bit>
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
  uint8_t text[kNameTextLength];
  for (int32_t i = 1; i <= state.nameCount; ++i) {
    steps.showIfDue(i);
    workEntry.useCount = 0;
    workEntry.oldNumber = i;
    workEntry.newNumber = 0;
    workEntry.leftLink = 0;
    workEntry.rightLink = 0;
    if (stream.read(kNameRecordLength, record) != 0) stopWithFileError(fs.lastError());
    // The text as the file holds it (cut to the table's 16 characters, or
    // padded with blanks) for the fingerprint, then restyled in place.
    const size_t length = nameRecordTextLength(record);
    std::memcpy(text, record + kNameTextOffset, kNameTextLength);
    setPaddedName(workEntry.name, text, length);
    state.edits.loadedNameFingerprints.push_back(nameTextFingerprint(workEntry.name));
    const size_t styled = capitalizeName(reinterpret_cast<char*>(text), length, state.rules);
    setPaddedName(workEntry.name, text, styled);
    storeElement(state.tableHandle, i, &workEntry);
  }
  if (stream.close() != 0) stopWithFileError(fs.lastError());
}

}  // namespace kinlex
