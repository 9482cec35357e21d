#include "driver/restore_command.h"

#include "dbtools/set_verdict.h"
#include "platform/absolute_path.h"
#include "platform/directory_lock.h"
#include "platform/exit_status.h"
#include "platform/local_time.h"
#include "rebuild/run_log.h"

namespace kinlex {

int runRestoreCommand(RestoreKind kind, const std::string& directory, FileSystem& fs, std::FILE* out,
                      std::FILE* err) {
  // The host layer takes host paths as they are; "/" ends the directory.
  const std::string dataPath = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  if (directory.empty() || !fs.directoryExists(dataPath)) {
    std::fprintf(err, "kinlex: %s is not a directory.\n", logPath(directory).c_str());
    return kExitCouldNotStart;
  }
  // One run at a time: the restore holds the directory as a run does, from
  // before its first look at the files to its line in KINLEX.LOG. A
  // directory another run holds is left exactly as it is, KINLEX.LOG too.
  DirectoryLock lock;
  switch (lock.acquire(fs, dataPath)) {
    case LockOutcome::Acquired:
      break;
    case LockOutcome::Held:
      std::fprintf(err, "kinlex: %s\nNothing has been changed.\n",
                   heldDirectoryMessage(logPath(directory), lock.holderProcess()).c_str());
      return kExitRefused;
    case LockOutcome::Failed:
      std::fprintf(err, "kinlex: %s\nThe directory cannot be locked for the %s.\nNothing has been changed.\n",
                   lock.failure().describe().c_str(), restorePurpose(kind).c_str());
      return kExitStopped;
  }
  const RestoreOutcome outcome = restoreDatabase(fs, dataPath, directory, kind, dbtools::setDamage);
  std::fprintf(outcome.status == RestoreOutcome::Done ? out : err, "%s%s\n",
               outcome.status == RestoreOutcome::Done ? "" : "kinlex: ", outcome.message.c_str());

  const std::string shown = absoluteHostDirectory(fs.hostPath(dataPath));
  const std::string line = restoreLogLine(localTimestamp(), logPath(shown), restorePurpose(kind), outcome.logLine);
  if (appendToRunLog(fs, dataPath, line) != 0)
    std::fprintf(err, "kinlex: the line for KINLEX.LOG was not added: %s\n", fs.lastError().describe().c_str());

  switch (outcome.status) {
    case RestoreOutcome::Done:
      return kExitFinished;
    case RestoreOutcome::Refused:
      return kExitRefused;
    case RestoreOutcome::Failed:
      break;
  }
  return kExitStopped;
}

}  // namespace kinlex
