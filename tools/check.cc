// kinlex-check DIR: checks the integrity of a database directory.
// Exit status: 0 sound, 1 errors found, 2 a file cannot be read (or a wrong
// command line).
#include <cstdio>
#include <cstring>
#include <string>

#include "dbtools/check_report.h"
#include "dbtools/directory_notes.h"
#include "dbtools/integrity_check.h"

using namespace kinlex::dbtools;

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs("Usage: kinlex-check DIR\n"
               "Checks NAME2.DAT, INDIV2.DAT and MARR2.DAT in DIR. Exit status: 0 sound,\n"
               "1 errors found, 2 a file cannot be read.\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  // Said first: they explain findings such as a missing NAME2.DAT.
  for (const std::string& note : directoryNotes(argv[1])) std::printf("%s\n", note.c_str());
  CheckReport report;
  int status = checkDatabase(argv[1], report);
  printReport(report, argv[1], stdout);
  if (std::fflush(stdout) != 0) return 2;
  return status;
}
