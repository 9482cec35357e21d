#include "driver/run_report.h"

#include <initializer_list>
#include <string_view>

#include "platform/local_time.h"
#include "platform/absolute_path.h"
#include "rebuild/run_log.h"

namespace kinlex {
namespace {

// Appends to `text` piece by piece: the log of a large run has a line for
// each of thousands of names, and building each line from temporary
// strings cost more than writing the log.
void append(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) text.append(piece);
}

std::string uses(int32_t count) { return std::to_string(count) + (count == 1 ? " use" : " uses"); }

std::string hostDirectory(const RunState& state) {
  const std::string directory = absoluteHostDirectory(state.files->hostPath(state.dataPath));
  return directory.empty() ? logText(state.dataPath) : logPath(directory);
}

// Room for the whole record at once (names of printable ASCII, as most
// are), so that the text of a large run is not grown by doubling, which for
// a moment holds it twice and more.
size_t expectedReportSize(const RunState& state) {
  size_t size = 1024;
  for (const std::vector<NameEdit>* edits : {&state.edits.replacements, &state.edits.deletions,
                                             &state.edits.identicalMerges}) {
    for (const NameEdit& edit : *edits) size += 48 + edit.text.size() + edit.newText.size();
  }
  for (const std::string& spelling : state.edits.spellingsAdded) size += 28 + spelling.size();
  for (const std::string& name : state.edits.droppedUnused) size += 20 + name.size();
  return size;
}

}  // namespace

std::string composeRunReport(const RunState& state, const std::string& timestamp) {
  const RunSummary& counts = state.summary;
  std::string text;
  text.reserve(expectedReportSize(state));
  append(text, {timestamp, " KINLEX rebuilt the database in ", hostDirectory(state), "\n"});
  text += "Names " + std::to_string(state.nameCount) + " -> " + std::to_string(state.keptNameCount) + ": " +
          std::to_string(counts.restyled) + " restyled, " + std::to_string(counts.replaced) + " replaced, " +
          std::to_string(counts.deleted) + " deleted, " + std::to_string(counts.merged) +
          " merged because identical, " + std::to_string(counts.droppedUnused) + " unused dropped, " +
          std::to_string(counts.clearedReferences) + " references cleared\n";
  for (const NameEdit& edit : state.edits.replacements)
    append(text, {"Replaced: ", logText(edit.text), " (", uses(edit.count), ") -> ", logText(edit.newText), "\n"});
  for (const NameEdit& edit : state.edits.deletions)
    append(text, {"Deleted: ", logText(edit.text), " (", uses(edit.count), ")\n"});
  for (const NameEdit& edit : state.edits.identicalMerges)
    append(text,
           {"Merged as identical: ", logText(edit.text), " (", uses(edit.count), ") -> ", logText(edit.newText), "\n"});
  for (const std::string& spelling : state.edits.spellingsAdded)
    append(text, {"Dictionary spelling added: ", logText(spelling), "\n"});
  for (const std::string& name : state.edits.droppedUnused) append(text, {"Dropped as unused: ", logText(name), "\n"});
  return text;
}

void recordRunInLog(RunState& state) {
  state.logFailure.clear();
  FileSystem& fs = *state.files;
  if (appendToRunLog(fs, state.dataPath, composeRunReport(state, localTimestamp())) == 0) return;
  const FileError failure = fs.lastError();
  std::string logName = absoluteHostPath(fs.hostPath(state.dataPath));
  if (!logName.empty()) logName += (logName.back() == '/' ? "" : "/") + std::string(kRunLogFile);
  state.logFailure = {"The record of this run was not added to",
                      logName.empty() ? logText(state.dataPath + kRunLogFile) : logPath(logName),
                      "(" + failure.operation + ": " + failure.reason + ")."};
}

}  // namespace kinlex
