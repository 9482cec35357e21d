// kinlex-mkdb: writes a deterministic test database into a directory.
// Exit status: 0 written, 1 refused or failed, 2 wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "dbtools/database_writer.h"
#include "dbtools/generator.h"
#include "dbtools/mkdb_arguments.h"

using namespace kinlex::dbtools;

// Arguments and settings are checked before anything is generated, and the set is complete in
// memory before writeDatabase is called, so a wrong command line (2) or a failed generation (1)
// leaves the disk untouched.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MkdbArguments arguments;
  std::string problem;
  if (parseMkdbArguments(args, arguments, problem) != 0) {
    std::fprintf(stderr, "kinlex-mkdb: %s\n%s", problem.c_str(), kMkdbUsage);
    return 2;
  }
  // Answered before the settings are judged, so a request for help ends with 0 whatever the sizes
  // are.
  if (arguments.help) {
    std::fputs(kMkdbUsage, stdout);
    return 0;
  }
  // The string is reused, and here an empty one means that the settings are acceptable.
  problem = settingsProblem(arguments.settings);
  if (!problem.empty()) {
    std::fprintf(stderr, "kinlex-mkdb: %s\n", problem.c_str());
    return 2;
  }
  DatabaseFiles files;
  if (generateDatabase(arguments.settings, files) != 0) {
    std::fprintf(stderr, "kinlex-mkdb: the database could not be generated.\n");
    return 1;
  }
  if (writeDatabase(arguments.directory, files, arguments.force, problem) != 0) {
    std::fprintf(stderr, "kinlex-mkdb: %s\n", problem.c_str());
    return 1;
  }
  const GeneratorSettings& s = arguments.settings;
  // The cast makes the seed match %llu whatever integer type holds it.
  std::printf("Wrote %s: %d names, %d individuals, %d marriages (seed %llu).\n", arguments.directory.c_str(),
              s.nameCount, s.individualCount, s.marriageCount, static_cast<unsigned long long>(s.seed));
  return 0;
}
