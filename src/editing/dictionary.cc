#include "editing/dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "editing/notice.h"
#include "layout/formats.h"
#include "platform/files.h"
#include "store/array_keys.h"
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

// The lines ordered as the table is, on the folded key each one is looked
// for by, lines with the same key in file order: consecutive searches then
// go down much the same path through the table. Lines of different keys
// reach different entries and lines of one key keep their order, so each
// entry ends with the spelling it would get in file order.
std::vector<std::string> inKeyOrder(std::vector<std::string>& lines) {
  // The folded 16-character key as two words that order as its bytes do.
  struct Keyed {
    std::array<uint64_t, 2> key;
    uint32_t line;
  };
  static_assert(kNameLength == 16);
  std::vector<Keyed> keyed(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    setEntryName(workEntry, lines[k]);
    const auto* name = reinterpret_cast<const uint8_t*>(workEntry.name);
    keyed[k].key = {foldKeyWord(keyWord(name)), foldKeyWord(keyWord(name + 8))};
    keyed[k].line = static_cast<uint32_t>(k);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<std::string> ordered;
  ordered.reserve(lines.size());
  for (const Keyed& k : keyed) ordered.push_back(std::move(lines[k.line]));
  return ordered;
}

}  // namespace

void applyDictionary(RunState& state) {
  if (!state.files->fileExists(dictionaryName(state))) return;
  std::vector<std::string> lines;
  if (!readDictionary(state, lines)) return;

  requestNameKey(state.tableHandle, state.nameCount);
  int32_t last = 0;  // the entry the last line found
  for (const std::string& line : inKeyOrder(lines)) {
    // A line only changes letter case, so the table stays sorted on the
    // folded key and a binary search is good for every line; the lines
    // come in key order, so the search starts from the last one found.
    setEntryName(workEntry, line);
    int32_t index = searchSortedRangeFrom(arrayRequest, &workEntry, last);
    if (index < 1) continue;
    last = index;
    fetchElement(state.tableHandle, index, &workEntry);
    setEntryName(workEntry, line);
    storeElement(state.tableHandle, index, &workEntry);
  }
}

int appendDictionaryLine(RunState& state, const std::string& text) {
  return appendTextLine(*state.files, dictionaryName(state), text);
}

}  // namespace kinlex
