// The command line of kinlex-mkdb:
//   kinlex-mkdb DIR [--names N] [--individuals N] [--marriages N] [--seed S]
//               [--root-number K] [--stray-references N] [--force]
#pragma once

#include <string>
#include <vector>

#include "dbtools/generator.h"

namespace kinlex::dbtools {

struct MkdbArguments {
  std::string directory;
  GeneratorSettings settings;
  bool force = false;  // replace the three files when they exist
  bool help = false;
};

extern const char* const kMkdbUsage;

// 0 with out filled (options also as --name=value); -1 with problem set for
// an unknown option, a missing or malformed number, or a missing or second
// directory. Number ranges are checked by settingsProblem.
int parseMkdbArguments(const std::vector<std::string>& args, MkdbArguments& out, std::string& problem);

}  // namespace kinlex::dbtools
