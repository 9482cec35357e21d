// The lines printed on the restored terminal after the closing screen: what
// the run did, and how to check the rebuilt database.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/run_state.h"

namespace kinlex {

// The width every summary line keeps to.
constexpr size_t kSummaryWidth = 80;

// The counts of what the run did, each one short piece ("3 replaced"). A new
// count is one more piece here; the lines are broken between pieces. The
// names merged because identical are told only when there are some.
std::vector<std::string> runSummaryCounts(const RunState& state);

// Where the files from before the run are kept, each one short piece.
std::vector<std::string> runSummaryKeptFiles(const RunState& state);

// "Names A -> B: counts; kept files", broken between pieces so that no line
// is wider than kSummaryWidth, then what went wrong with KINLEX.LOG (when
// it did), then the line with the command that checks the real directory.
std::vector<std::string> runSummaryLines(const RunState& state);

// Joins the pieces with blanks into lines of at most `width` columns,
// breaking only between pieces; a line after the first starts with two
// blanks. A piece wider than a line stands alone on its line.
std::vector<std::string> breakBetweenPieces(const std::vector<std::string>& pieces, size_t width);

// "kinlex-check DIR" with DIR quoted for a POSIX shell when it holds
// anything but letters, digits and "/._-+,:@%"; bytes below 0x20 and 0x7F
// are written as \ooo escapes so none reaches the terminal raw.
std::string checkCommand(const std::string& hostDirectory);

}  // namespace kinlex
