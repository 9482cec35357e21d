// Host paths as a person can use them from any working directory.
#pragma once

#include <string>

namespace kinlex {

// The path with the working directory in front when it is relative ("db"
// -> "/home/ann/db"); an absolute path, an empty one, or one when the
// working directory cannot be read comes back as it is.
std::string absoluteHostPath(const std::string& path);

// The same for a directory, without its closing "/" ("db/" ->
// "/home/ann/db"); the root stays "/".
std::string absoluteHostDirectory(const std::string& path);

}  // namespace kinlex
