// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinlex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string file(const std::string& relative) const;
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Every file under the directory with its bytes, sorted by path, for
  // "nothing changed" checks.
  std::vector<std::pair<std::string, std::string>> snapshot() const;

 private:
  std::string path_;
};

// The DOS-form name of a host directory for the file layer with host root
// "/": "/tmp/x/y" -> "\TMP\X\Y\" is not needed; the host layer also takes
// host paths as they are, so this returns path + "\".
std::string dosDirectory(const std::string& hostDirectory);

}  // namespace kinlex::testing
