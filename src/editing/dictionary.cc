#include "editing/dictionary.h"

#include <vector>

#include "editing/notice.h"
#include "layout/formats.h"
#include "platform/files.h"
#include "store/array_search.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

std::string dictionaryName(const RunState& state) { return state.dataPath + kDictionaryFile; }

// The whole file's non-empty lines, or false (with a notice shown) when it
// could not be read to its end; then none of it is applied.
bool readDictionary(RunState& state, std::vector<std::string>& lines) {
  const std::string name = dictionaryName(state);
  TextReader reader;
  if (reader.open(*state.files, name) != 0) {
    showFileNotice(state, "The dictionary file could not be read:", state.files->lastError());
    return false;
  }
  std::string line;
  int got;
  while ((got = reader.readLine(line)) == 1) {
    if (!line.empty()) lines.push_back(line);
  }
  if (got < 0) {
    FileError error = state.files->lastError();
    reader.close();
    showFileNotice(state, "The dictionary file could not be read:", error);
    return false;
  }
  if (reader.close() != 0) {
    showFileNotice(state, "The dictionary file could not be read:", state.files->lastError());
    return false;
  }
  return true;
}

}  // namespace

void applyDictionary(RunState& state) {
  if (!state.files->fileExists(dictionaryName(state))) return;
  std::vector<std::string> lines;
  if (!readDictionary(state, lines)) return;

  requestNameKey(state.tableHandle, state.nameCount);
  for (const std::string& line : lines) {
    // A line only changes letter case, so the table stays sorted on the
    // folded key and a binary search is good for every line.
    setEntryName(workEntry, line);
    int32_t index = searchSortedRange(arrayRequest, &workEntry);
    if (index < 1) continue;
    fetchElement(state.tableHandle, index, &workEntry);
    setEntryName(workEntry, line);
    storeElement(state.tableHandle, index, &workEntry);
  }
}

int appendDictionaryLine(RunState& state, const std::string& text) {
  return appendTextLine(*state.files, dictionaryName(state), text);
}

}  // namespace kinlex
