#include "database/loaded_files.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "database/new_files.h"
#include "layout/formats.h"
#include "platform/background_work.h"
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

// What a look found of one file: whether it is there, and its fingerprint
// or the failure to take it.
struct FileLook {
  bool present = false;
  bool failed = false;
  FileError failure;
  FileFingerprint now;
};

FileLook lookAt(FileSystem& fs, const std::string& name) {
  FileLook look;
  look.present = fs.fileExists(name);
  if (!look.present) return look;
  if (takeFileFingerprint(fs, name, &look.now) != 0) {
    look.failed = true;
    look.failure = fs.lastError();
  }
  return look;
}

// Returns when file i is still the one loaded; otherwise ends the run,
// naming it and what changed, or with the failure to look at it.
void judgeLook(RunState& state, size_t i, const FileLook& look) {
  const std::string name = state.dataPath + kLoadedFileNames[i];
  if (!look.present) refuseChangedFile(state, name + " has been removed since KINLEX read it.");
  if (look.failed) stopWithFileError(look.failure);
  const std::string difference =
      state.loadedFiles[i].taken ? fingerprintDifference(state.loadedFiles[i], look.now) : "it was never read";
  if (difference.empty()) return;
  refuseChangedFile(state, name + " has been changed since KINLEX read it: " + difference + ".");
}

}  // namespace

// A look on the file-work thread, through a file system of its own: each
// file in turn, up to the first that is not there or cannot be read (where
// a look on the program's thread would end the run), judged by the
// program's thread once it has waited.
struct LoadedFilesLook {
  std::unique_ptr<FileSystem> files;
  std::string dataPath;
  std::array<FileLook, 3> looks;
  size_t looked = 0;
  // Last, so that it goes first: waits for the look, which uses the rest.
  FileWorkBeside work;
};

namespace {

void lookAtEach(LoadedFilesLook& look) {
  for (const char* file : kLoadedFileNames) {
    FileLook& found = look.looks[look.looked++];
    found = lookAt(*look.files, look.dataPath + file);
    if (!found.present || found.failed) return;
  }
}

}  // namespace

void noteLoadedFiles(RunState& state) {
  for (size_t i = 0; i < state.loadedFiles.size(); ++i)
    if (takeFileFingerprint(*state.files, state.dataPath + kLoadedFileNames[i], &state.loadedFiles[i]) != 0)
      stopWithFileError(state.files->lastError());
}

void checkLoadedFilesUnchanged(RunState& state) {
  for (size_t i = 0; i < state.loadedFiles.size(); ++i)
    judgeLook(state, i, lookAt(*state.files, state.dataPath + kLoadedFileNames[i]));
}

void beginLookAtLoadedFiles(RunState& state) {
  // A look still under way is ended first, not dropped: what it found
  // still stops the run.
  endLookAtLoadedFiles(state);
  if (state.filesBeside) {
    auto look = std::make_shared<LoadedFilesLook>();
    look->files = state.filesBeside();
    if (look->files) {
      look->dataPath = state.dataPath;
      LoadedFilesLook* const taking = look.get();
      if (taking->work.start([taking] { lookAtEach(*taking); })) {
        state.lookBeside = std::move(look);
        return;
      }
    }
  }
  checkLoadedFilesUnchanged(state);
}

void endLookAtLoadedFiles(RunState& state) {
  if (!state.lookBeside) return;
  const std::shared_ptr<LoadedFilesLook> look = std::move(state.lookBeside);
  look->work.wait();
  for (size_t i = 0; i < look->looked; ++i) judgeLook(state, i, look->looks[i]);
}

}  // namespace kinlex
