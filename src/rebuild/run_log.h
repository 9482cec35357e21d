// KINLEX.LOG in the database directory: what was done to the database, in
// plain UTF-8 lines for the user's own notes. Only ever appended to.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kinlex {

constexpr const char* kRunLogFile = "KINLEX.LOG";

// Appends the lines (each ending in a line feed) to dataPath + KINLEX.LOG,
// created when absent, and forces them to disk. An entry that follows
// earlier ones is set off by a blank line. 0, or -1 with fs.lastError().
int appendToRunLog(FileSystem& fs, const std::string& dataPath, const std::string& lines);

// Text of the PC character set as UTF-8 for the log: every byte as its
// glyph, so no control byte reaches the file.
std::string logText(const std::string& pcText);
// The same appended to `text`: a text of printable ASCII (as most names
// are) goes in without a copy of its own.
void appendLogText(std::string& text, std::string_view pcText);

// A host path for the log: its bytes as they are, with control bytes (below
// 0x20 and 0x7F) and backslashes written as \ooo escapes.
std::string logPath(const std::string& hostPath);

}  // namespace kinlex
