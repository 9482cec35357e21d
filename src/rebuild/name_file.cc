#include "rebuild/name_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/entry_text.h"
#include "database/new_files.h"
#include "platform/files.h"
#include "platform/trim_right.h"
#include "run/end_run.h"
#include "run/progress.h"
#include "run/progress_steps.h"
#include "store/virtual_array.h"

namespace kinlex {
namespace {

// What is wrong with an entry's new number, or nothing when it lies in
// 1..keptNameCount and was not given before. A hole in the numbers would
// leave a record of the new file unwritten, and a number twice would make
// one name overwrite another.
std::string numberProblem(const NameEntry& entry, int32_t keptNameCount, const std::vector<bool>& written) {
  if (entry.newNumber < 1 || entry.newNumber > keptNameCount)
    return "The name " + trimRight(entryName(entry)) + " has the new number " + std::to_string(entry.newNumber) +
           ", outside 1 to " + std::to_string(keptNameCount) + ".";
  if (written[static_cast<size_t>(entry.newNumber)])
    return "The new number " + std::to_string(entry.newNumber) + " is given to more than one name (" +
           trimRight(entryName(entry)) + ").";
  return {};
}

}  // namespace

void stopBeforeReplacement(const std::string& lines) {
  stopWithMessage(lines + "\n\nThe database files have not been changed.\nKINLEX has stopped.");
}

std::array<uint8_t, kNameRecordLength> composeNameRecord(const NameEntry& entry) {
  std::array<uint8_t, kNameRecordLength> record{};
  encodeWord(static_cast<uint32_t>(entry.leftLink), &record[0]);
  // Trailing blanks cut, as trimRight does; at most 16 of the 17 bytes.
  std::memcpy(&record[2], entry.name, trimmedNameLength(entry.name));
  encodeWord(static_cast<uint32_t>(entry.rightLink), &record[19]);
  return record;
}

void writeNewNameFile(RunState& state) {
  FileSystem& fs = *state.files;
  const std::string fileName = state.dataPath + kNewNameFile;
  const int32_t kept = state.keptNameCount;
  if (kept > kMaxNameNumber)
    stopWritingNewFiles(state, "There are " + std::to_string(kept) + " names to keep; a name file holds at most " +
                                   std::to_string(kMaxNameNumber) + ".");

  RecordFile file;
  if (file.open(fs, fileName, kNameRecordLength, OpenMode::Truncate, RecordBuffering::WriteBehind) != 0)
    stopWritingNewFiles(state, fs.lastError().describe());
  beginNewFile(state, state.dataPath + kNameFile, fileName);

  // The names come in table order, not in the order of their new numbers:
  // the file is put together in memory first and then written in order.
  const size_t records = static_cast<size_t>(kept < 0 ? 0 : kept) + 1;
  std::vector<uint8_t> image(records * kNameRecordLength);
  startProgress();
  // The display is called only where it changes (ProgressSteps).
  ProgressSteps steps(kept);
  std::vector<bool> written(records, false);
  // The entries come in blocks, so that the places of a block's records in
  // the image can be asked for before they are written: they jump about.
  constexpr int32_t kBlock = 16;
  NameEntry block[kBlock];
  for (int32_t first = 1; first <= kept; first += kBlock) {
    const int32_t count = std::min(kBlock, kept - first + 1);
    for (int32_t j = 0; j < count; ++j) fetchElement(state.tableHandle, first + j, &block[j]);
    for (int32_t j = 0; j < count; ++j)
      if (block[j].newNumber >= 1 && block[j].newNumber <= kept)
        __builtin_prefetch(&image[static_cast<size_t>(block[j].newNumber) * kNameRecordLength], 1);
    for (int32_t j = 0; j < count; ++j) {
      steps.showIfDue(first + j);
      const NameEntry& entry = block[j];
      if (std::string problem = numberProblem(entry, kept, written); !problem.empty())
        stopWritingNewFiles(state, problem);
      written[static_cast<size_t>(entry.newNumber)] = true;
      const auto record = composeNameRecord(entry);
      std::memcpy(&image[static_cast<size_t>(entry.newNumber) * kNameRecordLength], record.data(), record.size());
    }
  }
  // Every number 1..kept was given exactly once (kept names, kept distinct
  // numbers in range), so no record between header and end is left unset.
  const auto header = composeNameHeader(kept);
  std::memcpy(image.data(), header.data(), header.size());

  if (file.writeRecords(1, static_cast<int64_t>(records), image.data()) != 0)
    stopWritingNewFiles(state, fs.lastError().describe());
  if (file.close() != 0) stopWritingNewFiles(state, fs.lastError().describe());

  const int64_t expected = (static_cast<int64_t>(kept < 0 ? 0 : kept) + 1) * kNameRecordLength;
  const int64_t actual = fileSize(fs, fileName);
  if (actual < 0) stopWritingNewFiles(state, fs.lastError().describe());
  if (actual != expected)
    stopWritingNewFiles(state, fileName + " holds " + std::to_string(actual) + " bytes instead of " +
                                   std::to_string(expected) + ".");
}

}  // namespace kinlex
