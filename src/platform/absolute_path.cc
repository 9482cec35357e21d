/*
 * Joins a relative path to the working directory by text alone; it does not check that the path
 * exists, nor resolve "..".
 */
#include "platform/absolute_path.h"

#include <unistd.h>

#include <climits>

namespace kinlex {

std::string absoluteHostPath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return path;
  std::string directory = buffer;
  std::string rest = path;
  while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
  // "." and "./" both end up empty, giving the bare directory.
  if (rest == ".") rest.clear();
  // At the root, "/" and "db" give "/db".
  if (directory.back() != '/' && !rest.empty()) directory += '/';
  return directory + rest;
}

std::string absoluteHostDirectory(const std::string& path) {
  std::string directory = absoluteHostPath(path);
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace kinlex
