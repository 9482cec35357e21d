/*
 * Turns the record of a finished run into the lines of its summary. runSummaryLines gathers the
 * counts and the kept files as short pieces, has addClause put the commas and semicolons on them,
 * and lets breakBetweenPieces fill lines; the pieces of a log failure follow, then the shell
 * command built by checkCommand. The run state is only read.
 */
#include "driver/run_summary.h"

#include <cstdio>

#include "platform/absolute_path.h"

namespace kinlex {

std::vector<std::string> runSummaryCounts(const RunState& state) {
  std::vector<std::string> counts = {
      std::to_string(state.summary.replaced) + " replaced",
      std::to_string(state.summary.deleted) + " deleted",
  };
  // Only a name file that held some text twice has merges to tell of.
  if (state.summary.merged > 0) counts.push_back(std::to_string(state.summary.merged) + " identical merged");
  counts.push_back(std::to_string(state.summary.droppedUnused) + " unused dropped");
  // Only a damaged file has them, so the piece is left out when there are none.
  if (state.summary.clearedReferences > 0)
    counts.push_back(std::to_string(state.summary.clearedReferences) + " references to no name cleared");
  return counts;
}

std::vector<std::string> runSummaryKeptFiles(const RunState& state) {
  // Unknown drops out of the switch to the .OLD text alone, so nothing is claimed about an .ORG
  // set.
  switch (state.firstOriginals) {
    case FirstOriginals::Made: return {"originals in .OLD, .ORG"};
    case FirstOriginals::Kept: return {"originals in .OLD", "first originals in .ORG"};
    case FirstOriginals::Incomplete: return {"originals in .OLD", ".ORG set incomplete, none made"};
    case FirstOriginals::Unknown: break;
  }
  return {"originals in .OLD"};
}

std::vector<std::string> breakBetweenPieces(const std::vector<std::string>& pieces, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& piece : pieces) {
    // The 1 is the joining blank: at width 80 a line of 70 takes a piece of 9 (70 + 1 + 9 = 80),
    // but a piece of 10 starts the next line. An empty line takes a piece of any length, so no
    // empty line is pushed.
    if (!line.empty() && line.size() + 1 + piece.size() > width) {
      lines.push_back(line);
      line = "  " + piece;
    } else {
      line += (line.empty() ? "" : " ") + piece;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

bool plainInShell(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = "/._-+,:@%"; *p; ++p)
    if (c == static_cast<unsigned char>(*p)) return true;
  return false;
}

// Each piece but the last of a clause carries its separator.
void addClause(std::vector<std::string>& pieces, const std::vector<std::string>& clause, const char* separator,
               const char* ending) {
  for (size_t i = 0; i < clause.size(); ++i) pieces.push_back(clause[i] + (i + 1 < clause.size() ? separator : ending));
}

}  // namespace

std::string checkCommand(const std::string& hostDirectory) {
  bool plain = !hostDirectory.empty();
  bool control = false;
  // Read as unsigned, bytes from 0x80 up are not mistaken for control bytes; they only make quotes
  // necessary.
  for (unsigned char c : hostDirectory) {
    plain = plain && plainInShell(c);
    control = control || c < 0x20 || c == 0x7F;
  }
  if (plain) return "kinlex-check " + hostDirectory;
  // $'...' keeps control bytes as escapes; '...' keeps everything else.
  std::string quoted = control ? "$'" : "'";
  for (unsigned char c : hostDirectory) {
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      // Three octal digits keep a digit that follows in the name out of the escape: a line feed
      // and then 1 gives \0121.
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      quoted += escape;
    } else if (c == '\'') {
      // A quote cannot be escaped inside '...', so the string is closed, \' added and the string
      // reopened.
      quoted += control ? "\\'" : "'\\''";
    } else if (c == '\\' && control) {
      quoted += "\\\\";
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return "kinlex-check " + quoted + "'";
}

std::vector<std::string> runSummaryLines(const RunState& state) {
  std::vector<std::string> pieces = {"Names " + std::to_string(state.nameCount) + " -> " +
                                     std::to_string(state.keptNameCount) + ":"};
  addClause(pieces, runSummaryCounts(state), ",", ";");
  addClause(pieces, runSummaryKeptFiles(state), ";", "");
  std::vector<std::string> lines = breakBetweenPieces(pieces, kSummaryWidth);
  // Broken separately, so a failure starts on its own line; without one there are no pieces and no
  // line is added.
  for (const std::string& line : breakBetweenPieces(state.logFailure, kSummaryWidth)) lines.push_back(line);

  const std::string directory = state.files ? absoluteHostDirectory(state.files->hostPath(state.dataPath)) : "";
  if (directory.empty()) return lines;
  // The command goes on a line of its own when both do not fit one.
  const std::string lead = "Check the rebuilt database with:";
  const std::string command = checkCommand(directory);
  // The lead has 32 characters, so a command of up to 47 shares its line (32 + 1 + 47 = 80).
  if (lead.size() + 1 + command.size() <= kSummaryWidth) {
    lines.push_back(lead + " " + command);
  } else {
    lines.push_back(lead);
    lines.push_back(command);
  }
  return lines;
}

}  // namespace kinlex
