/*
 * Builds sentences for the user from two independent questions: who holds the directory lock, and
 * whether a journal lies there. Each question adds at most one note, the lock's first. Trouble in
 * answering is itself told as a note and does not stop the function.
 */
#include "dbtools/directory_notes.h"

#include <memory>

#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "rebuild/file_plan.h"
#include "rebuild/journal.h"
#include "rebuild/restore.h"

namespace kinlex::dbtools {

std::vector<std::string> directoryNotes(const std::string& directory) {
  std::vector<std::string> notes;
  std::unique_ptr<FileSystem> fs = makeHostFileSystem("/");
  // File names are appended to path directly, so it must end in a slash. Replacing an empty name
  // by a dot also keeps back() from being called on an empty string.
  std::string path = directory.empty() ? "." : directory;
  if (path.back() != '/') path += '/';
  long holder = 0;
  switch (queryDirectoryLock(*fs, path, &holder)) {
    case LockState::Free:
      break;
    case LockState::Held:
      // The process number is left out when holder is still 0.
      notes.push_back("A run of KINLEX" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                      " holds this directory: its files may change while they are checked.");
      break;
    case LockState::Unknown:
      notes.push_back("Whether a run of KINLEX holds this directory cannot be told: " +
                      fs->lastError().describe() + ".");
      break;
  }
  FilePlan plan;
  const bool journal = fs->fileExists(path + kJournalFile);
  // One journal file serves two purposes, so its content decides which sentence fits. The plan
  // must both be read and pass isRestorePlan before its purpose is quoted.
  if (journal && journalHoldsFilePlan(*fs, path)) {
    // A restore's journal: a plan of renames, finished at the next start.
    if (readPlanJournal(*fs, path, &plan) == JournalRead::Read && isRestorePlan(plan))
      notes.push_back("A " + plan.purpose +
                      " was interrupted (KINLEX.JNL is there); starting KINLEX on this directory finishes it.");
    else
      notes.push_back("A restore was interrupted and its journal KINLEX.JNL is damaged or holds a plan that no "
                      "restore makes; starting KINLEX on this directory tells what is to be done.");
  } else if (journal) {
    notes.push_back(
        "A replacement of the database files was interrupted (KINLEX.JNL is there); starting KINLEX on this "
        "directory finishes or undoes it.");
  }
  return notes;
}

}  // namespace kinlex::dbtools
