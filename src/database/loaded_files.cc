#include "database/loaded_files.h"

#include <string>

#include "database/new_files.h"
#include "layout/formats.h"
#include "platform/file_fingerprint.h"
#include "run/end_run.h"

namespace kinlex {
namespace {

constexpr const char* kLoadedFileNames[] = {kNameFile, kIndividualFile, kMarriageFile};
constexpr const char* kNotWritten =
    "Another program may be using the database.  Nothing has been written; start KINLEX again once the "
    "database is no longer in use.\nKINLEX has stopped.";
constexpr const char* kInUse =
    "Another program may be using the database; start KINLEX again once it is no longer in use.";

// Before any new file: nothing written. Once new files are begun they go,
// and the message says so.
[[noreturn]] void refuseChangedFile(RunState& state, const std::string& what) {
  if (state.newFilesBegun.empty()) stopWithMessage(what + "\n\n" + kNotWritten, kExitRefused);
  stopWritingNewFiles(state, what + "\n" + kInUse, kExitRefused);
}

}  // namespace

void noteLoadedFiles(RunState& state) {
  for (size_t i = 0; i < state.loadedFiles.size(); ++i)
    if (takeFileFingerprint(*state.files, state.dataPath + kLoadedFileNames[i], &state.loadedFiles[i]) != 0)
      stopWithFileError(state.files->lastError());
}

void checkLoadedFilesUnchanged(RunState& state) {
  for (size_t i = 0; i < state.loadedFiles.size(); ++i) {
    const std::string name = state.dataPath + kLoadedFileNames[i];
    FileFingerprint now;
    if (!state.files->fileExists(name)) {
      refuseChangedFile(state, name + " has been removed since KINLEX read it.");
    }
    if (takeFileFingerprint(*state.files, name, &now) != 0) stopWithFileError(state.files->lastError());
    const std::string difference =
        state.loadedFiles[i].taken ? fingerprintDifference(state.loadedFiles[i], now) : "it was never read";
    if (difference.empty()) continue;
    refuseChangedFile(state, name + " has been changed since KINLEX read it: " + difference + ".");
  }
}

}  // namespace kinlex
