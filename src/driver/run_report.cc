#include "driver/run_report.h"

#include <charconv>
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

// "1 use", "91 uses", appended.
void appendUses(std::string& text, int32_t count) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, count);
  text.append(digits, written.ptr);
  text += count == 1 ? " use" : " uses";
}

// "<head><name>\n".
void appendTextLine(std::string& text, std::string_view head, std::string_view name) {
  text += head;
  appendLogText(text, name);
  text += "\n";
}

// "<head><text> (<uses>) -> <newText>\n", or without the arrow and the new
// text when there is none to tell.
void appendEditLine(std::string& text, std::string_view head, const NameEdit& edit, bool withNewText) {
  text += head;
  appendLogText(text, edit.text);
  text += " (";
  appendUses(text, edit.count);
  if (withNewText) {
    text += ") -> ";
    appendLogText(text, edit.newText);
    text += "\n";
  } else {
    text += ")\n";
  }
}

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
  for (const std::string_view name : state.edits.droppedUnused) size += 20 + name.size();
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
  for (const NameEdit& edit : state.edits.replacements) appendEditLine(text, "Replaced: ", edit, true);
  for (const NameEdit& edit : state.edits.deletions) appendEditLine(text, "Deleted: ", edit, false);
  for (const NameEdit& edit : state.edits.identicalMerges) appendEditLine(text, "Merged as identical: ", edit, true);
  for (const std::string& spelling : state.edits.spellingsAdded)
    appendTextLine(text, "Dictionary spelling added: ", spelling);
  for (const std::string_view name : state.edits.droppedUnused) appendTextLine(text, "Dropped as unused: ", name);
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
