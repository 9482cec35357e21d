/*
 * Keeps the list of new files the run has begun and, when the run must stop, deletes them and
 * reports the outcome. Names collect in state.newFilesBegun, which the stop walks through to know
 * what to remove.
 */
#include "database/new_files.h"

#include <algorithm>
#include <vector>

#include "run/end_run.h"

namespace kinlex {
namespace {

std::string baseName(const std::string& name) {
  // Without a backslash the name comes back whole; C:\DATA\NAME2.NEW gives NAME2.NEW.
  const size_t slash = name.find_last_of('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

void noteNewFileBegun(RunState& state, const std::string& name) {
  if (std::find(state.newFilesBegun.begin(), state.newFilesBegun.end(), name) == state.newFilesBegun.end())
    state.newFilesBegun.push_back(name);
}

void beginNewFile(RunState& state, const std::string& current, const std::string& fresh) {
  // Noted before the permissions are copied, so that a failed copy finds this file already among
  // those to remove.
  noteNewFileBegun(state, fresh);
  if (state.files->copyPermissions(current, fresh) != 0)
    stopWritingNewFiles(state, state.files->lastError().describe() + "\n" + baseName(fresh) +
                                   " cannot be given the permissions and owner of " + baseName(current) + ".");
}

void stopWritingNewFiles(RunState& state, const std::string& why, ExitStatus status) {
  // The failure first: the deletes below may overwrite the last error.
  std::string lines = why + "\n\n";
  FileSystem& fs = *state.files;
  std::string removed;
  std::string failures;
  for (const std::string& name : state.newFilesBegun) {
    // A name may be listed with no file there; skipping it keeps it out of both the removed and
    // the failed names.
    if (!fs.fileExists(name)) continue;
    if (fs.deleteFile(name) != 0) {
      failures += fs.lastError().describe() + "\n";
    } else {
      removed += (removed.empty() ? "" : ", ") + baseName(name);
    }
  }
  state.newFilesBegun.clear();
  if (!removed.empty())
    lines += "The new files this run had begun, of no use now, have been removed:\n" + removed + "\n";
  if (!failures.empty()) lines += "Removing the new files failed:\n" + failures;
  stopWithMessage(lines + "The database files have not been changed.\nKINLEX has stopped.", status);
}

}  // namespace kinlex
