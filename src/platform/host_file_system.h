// The file layer on the host's own files.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kinlex {

// The host file system, with "C:" and a leading "\" meaning hostRoot.
std::unique_ptr<FileSystem> makeHostFileSystem(const std::string& hostRoot = "/");

}  // namespace kinlex
