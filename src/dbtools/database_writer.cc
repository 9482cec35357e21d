/*
 * Puts three byte images, already complete in memory, on disk under their fixed names.
 * writeDatabase settles the directory first, then looks for existing files, and only then lets
 * writeOne create the files one after another. The first failure ends the work with a sentence in
 * problem.
 */
#include "dbtools/database_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "layout/formats.h"

namespace kinlex::dbtools {

namespace fs = std::filesystem;

namespace {

struct FileToWrite {
  const char* name;
  const std::vector<uint8_t>* bytes;
};

std::string reason(int error) { return std::strerror(error); }

// Keeps the first error of writing, flushing and closing, as later calls may change errno. The
// file is closed on the failure path too.
int writeOne(const fs::path& path, const std::vector<uint8_t>& bytes, bool overwrite, std::string& problem) {
  // "x": fail when the file exists, even if it appeared after the check.
  std::FILE* file = std::fopen(path.c_str(), overwrite ? "wb" : "wbx");
  if (!file) {
    problem = "Cannot create " + path.string() + ": " + reason(errno) + ".";
    return -1;
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  int writeError = written == bytes.size() ? 0 : errno;
  // Buffered bytes may reach the disk only now, so a full disk can show up here or in fclose
  // although fwrite took everything.
  if (std::fflush(file) != 0 && writeError == 0) writeError = errno;
  if (std::fclose(file) != 0 && writeError == 0) writeError = errno;
  if (written != bytes.size() || writeError != 0) {
    // EIO stands in when a short write left errno at 0, so that the message does not give success
    // as the reason.
    problem = "Cannot write " + path.string() + ": " + reason(writeError ? writeError : EIO) + ".";
    return -1;
  }
  return 0;
}

}  // namespace

int writeDatabase(const std::string& directory, const DatabaseFiles& files, bool overwrite, std::string& problem) {
  const fs::path dir(directory);
  std::error_code error;
  fs::file_status status = fs::status(dir, error);
  if (!fs::exists(status)) {
    // create_directories also returns false without an error when there was nothing to create, so
    // the error code decides.
    if (!fs::create_directories(dir, error) && error) {
      problem = "Cannot create the directory " + directory + ": " + error.message() + ".";
      return -1;
    }
  } else if (!fs::is_directory(status)) {
    problem = directory + " exists and is not a directory.";
    return -1;
  }

  const FileToWrite toWrite[] = {
      {kNameFile, &files.names}, {kIndividualFile, &files.individuals}, {kMarriageFile, &files.marriages}};
  if (!overwrite) {
    // All three names are looked up before the first write; otherwise a clash on the last file
    // would leave the first two behind.
    for (const auto& file : toWrite) {
      // symlink_status: a dangling link also counts as a file already there.
      fs::file_status existing = fs::symlink_status(dir / file.name, error);
      if (fs::exists(existing)) {
        problem = directory + " already holds " + file.name +
                  "; an existing database is never written over (--force replaces it).";
        return -1;
      }
    }
  }
  for (const auto& file : toWrite)
    if (writeOne(dir / file.name, *file.bytes, overwrite, problem) != 0) return -1;
  return 0;
}

}  // namespace kinlex::dbtools
