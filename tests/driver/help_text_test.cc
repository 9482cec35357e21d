// The help: its layout keeps to 80 columns, and it lists what the README's
// key table, the exit statuses and the manual page list.
#include "driver/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/exit_status.h"

namespace kinlex {
namespace {

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(KINLEX_SOURCE_DIR) + "/" + relative);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FormatDefinition, PutsTheTextInItsColumnAndBreaksItAtBlanks) {
  const struct {
    const char* name;
    std::string term, text;
    size_t indent, termWidth, width;
    std::string out;
  } cases[] = {
      {"one line", "F1", "go on", 2, 4, 80, "  F1    go on\n"},
      {"term as wide as its column", "Esc", "quit", 0, 3, 80, "Esc  quit\n"},
      {"text broken at blanks", "k", "aa bb cc", 0, 1, 8, "k  aa bb\n   cc\n"},
      {"term too wide: text below", "Ctrl-F10", "mark it", 2, 4, 80, "  Ctrl-F10\n        mark it\n"},
      {"no text", "x", "", 0, 1, 80, "x\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatDefinition(c.term, c.text, c.indent, c.termWidth, c.width), c.out) << c.name;
}

TEST(HelpText, NoLineIsWiderThanEightyColumns) {
  for (const std::string& line : linesOf(helpText())) EXPECT_LE(line.size(), 80u) << line;
}

TEST(HelpText, EveryRowOfEveryTableIsPrinted) {
  const std::string help = helpText();
  // Definitions may be broken across lines: compare with the blanks and
  // line breaks of the help taken out.
  std::string flat;
  for (char c : help)
    if (c != ' ' && c != '\n') flat += c;
  auto present = [&](std::string text) {
    std::string squeezed;
    for (char c : text)
      if (c != ' ') squeezed += c;
    return flat.find(squeezed) != std::string::npos;
  };
  for (const OptionHelp& o : optionHelp()) EXPECT_TRUE(present(o.synopsis) && present(o.description)) << o.synopsis;
  for (const KeyHelp& k : keyHelp()) EXPECT_TRUE(present(k.screen) && present(k.keys) && present(k.action)) << k.keys;
  for (const FileHelp& f : fileHelp()) EXPECT_TRUE(present(f.names) && present(f.role)) << f.names;
  for (const ExitStatusHelp& s : exitStatusHelp()) EXPECT_TRUE(present(s.meaning)) << s.status;
  for (const char* program : {"kinlex-check", "kinlex-mkdb"}) EXPECT_TRUE(present(program)) << program;
}

TEST(HelpText, ListsEveryExitStatusTheProgramUses) {
  std::vector<std::string> listed;
  for (const ExitStatusHelp& s : exitStatusHelp()) listed.push_back(s.status);
  for (int status : {kExitFinished, kExitCouldNotStart, kExitStopped, kExitRefused})
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::to_string(status)), listed.end()) << status;
  EXPECT_NE(std::find(listed.begin(), listed.end(), "128+n"), listed.end());
}

// The rows of the README's key table ("| screen | key | what it does |", a
// blank screen cell meaning the one above) as screen and key.
std::vector<std::pair<std::string, std::string>> readmeKeyRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::vector<std::string> readme = linesOf(readSourceFile("README.md"));
  auto section = std::find(readme.begin(), readme.end(), "## Keys");
  if (section == readme.end()) return rows;
  std::string screen;
  for (auto line = section + 1; line != readme.end() && line->rfind("## ", 0) != 0; ++line) {
    if (line->rfind("| ", 0) != 0 || line->rfind("|---", 0) == 0 || line->rfind("| screen |", 0) == 0) continue;
    std::vector<std::string> cells;
    std::istringstream in(line->substr(1));
    for (std::string cell; std::getline(in, cell, '|');) {
      const size_t first = cell.find_first_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    if (cells.size() < 2) {
      rows.emplace_back("", *line);  // a row the test reports as not in the help
      continue;
    }
    if (!cells[0].empty()) screen = cells[0];
    rows.emplace_back(screen, cells[1]);
  }
  return rows;
}

// The help and the README's key table list the same keys of the same
// screens, in the same order, so a key added to the one is added to the
// other.
TEST(HelpText, HoldsTheKeysOfTheReadmeKeyTableInItsOrder) {
  const auto readme = readmeKeyRows();
  ASSERT_GT(readme.size(), 10u) << "the README's key table (\"## Keys\") was not read";
  std::vector<std::pair<std::string, std::string>> help;
  for (const KeyHelp& k : keyHelp()) help.emplace_back(k.screen, k.keys);
  for (const auto& [screen, keys] : readme)
    EXPECT_NE(std::find(help.begin(), help.end(), std::make_pair(screen, keys)), help.end())
        << "README key \"" << keys << "\" of the " << screen
        << " is not in the help's key table (src/driver/help_text.cc)";
  for (const auto& [screen, keys] : help)
    EXPECT_NE(std::find(readme.begin(), readme.end(), std::make_pair(screen, keys)), readme.end())
        << "help key \"" << keys << "\" of the " << screen << " is not in the README's key table";
  EXPECT_EQ(readme, help) << "the two key tables list the keys in different orders";
}

}  // namespace
}  // namespace kinlex
