/*
 * Gives each test a directory of its own under the system's temporary path and moves whole files
 * in and out of it as byte strings. All relative names are resolved through file().
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kinlex::testing {

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "kinlex-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const { return path_ + "/" + relative; }

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  fs::path target = file(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty one; exists() tells
// them apart.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(file(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& relative) const { return fs::exists(file(relative)); }

std::vector<std::pair<std::string, std::string>> TempDir::snapshot() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), path_).string();
    files.emplace_back(relative, read(relative));
  }
  // Directory iteration has no fixed order, so two snapshots compare equal only once sorted.
  std::sort(files.begin(), files.end());
  return files;
}

std::string dosDirectory(const std::string& hostDirectory) { return hostDirectory + "\\"; }

}  // namespace kinlex::testing
