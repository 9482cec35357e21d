// What `kinlex --help` prints: the command line, the keys of each screen,
// the files the program reads, writes and leaves, and the exit statuses.
// Each part is one table; an option, a key or a file is added as one row.
#pragma once

#include <span>
#include <string>

namespace kinlex {

struct OptionHelp {
  const char* synopsis;     // "-h, --help"
  const char* description;
};

struct KeyHelp {
  const char* screen;  // "name browser"
  const char* keys;    // "Ctrl-F10"
  const char* action;
};

struct FileHelp {
  const char* names;  // "NAME2.OLD, INDIV2.OLD, MARR2.OLD"
  const char* role;
};

struct ExitStatusHelp {
  const char* status;  // "0", "128+n"
  const char* meaning;
};

std::span<const OptionHelp> optionHelp();
std::span<const KeyHelp> keyHelp();
std::span<const FileHelp> fileHelp();
std::span<const ExitStatusHelp> exitStatusHelp();

// The whole help, no line wider than 80 columns.
std::string helpText();

// "term  text" rows: the text starts at column `indent` + `termWidth` + 2
// and is broken at blanks to keep within `width`; a term too long for its
// column puts the text on the lines below it.
std::string formatDefinition(const std::string& term, const std::string& text, size_t indent, size_t termWidth,
                             size_t width = 80);

}  // namespace kinlex
