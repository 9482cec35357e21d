// kinlex-check DIR: checks the integrity of a database directory.
// Exit status: 0 sound, 1 errors found, 2 a file cannot be read (or a wrong
// command line).
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "dbtools/check_report.h"
#include "dbtools/directory_notes.h"
#include "dbtools/integrity_check.h"
#include "platform/dos_name_mapping.h"

using namespace kinlex::dbtools;

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs("Usage: kinlex-check DIR\n"
               "Checks NAME2.DAT, INDIV2.DAT and MARR2.DAT in DIR. Exit status: 0 sound,\n"
               "1 errors found, 2 a file cannot be read.\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  // Found as kinlex finds it: the path its closing screen shows, upper-cased,
  // names the same directory; one spelled like two that differ only in
  // letter case is refused rather than guessed.
  kinlex::SpellingAmbiguity ambiguity;
  const std::optional<std::string> directory = kinlex::findToolDirectory(argv[1], &ambiguity);
  if (!directory) {
    std::fprintf(stderr, "kinlex-check: %s\n%s names none of them; give it as the system spells it.\n",
                 kinlex::describeAmbiguity(ambiguity).c_str(), argv[1]);
    return 2;
  }
  // Said first: they explain findings such as a missing NAME2.DAT.
  for (const std::string& note : directoryNotes(*directory)) std::printf("%s\n", note.c_str());
  CheckReport report;
  int status = checkDatabase(*directory, report);
  printReport(report, argv[1], stdout);
  if (std::fflush(stdout) != 0) return 2;
  return status;
}
