#include "rebuild/run_log.h"

#include <cstdio>
#include <memory>

#include "platform/cp437.h"
#include "platform/files.h"

namespace kinlex {

int appendToRunLog(FileSystem& fs, const std::string& dataPath, const std::string& lines) {
  const std::string name = dataPath + kRunLogFile;
  bool follows = false;
  if (fs.fileExists(name)) {
    const int64_t bytes = fileSize(fs, name);
    if (bytes < 0) return -1;
    follows = bytes > 0;
  }
  // The log is the program's own: never appended to through a link. The
  // blank line and the lines go as two appends, so that the lines (a large
  // run's record is a long text) are not copied once more.
  std::unique_ptr<FileHandle> file = fs.open(name, OpenMode::AppendOwn);
  if (!file) return -1;
  if (follows && file->append("\n", 1) != 0) return -1;
  if (file->append(lines.data(), lines.size()) != 0 || file->sync() != 0) return -1;
  return file->close();
}

std::string logText(const std::string& pcText) {
  std::string text;
  appendLogText(text, pcText);
  return text;
}

void appendLogText(std::string& text, std::string_view pcText) {
  // Printable ASCII is its own glyph and its own UTF-8, as most names are.
  for (char c : pcText) {
    if (c < 0x20 || c > 0x7E) {
      text += cp437ToUtf8(pcText);
      return;
    }
  }
  text += pcText;
}

std::string logPath(const std::string& hostPath) {
  std::string text;
  for (unsigned char c : hostPath) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace kinlex
