// Runs the built kinlex-mkdb and kinlex-check commands for the tests of
// their command lines.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kinlex::dbtools::testing {

inline std::string toolPath(const std::string& name) { return std::string(KINLEX_BINARY_DIR) + "/" + name; }

inline bool toolBuilt(const std::string& name) { return std::filesystem::exists(toolPath(name)); }

// Exit status of the command with its output thrown away; -1 when it did
// not exit normally.
inline int runTool(const std::string& name, const std::string& arguments) {
  std::string command = "'" + toolPath(name) + "' " + arguments + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A path quoted for the shell (test paths hold no single quotes).
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace kinlex::dbtools::testing
