// kinlex --restore DIR and kinlex --restore-original DIR: going back to the
// kept files from the command line, without the screens. Prints what was
// done (standard output) or why not (standard error), adds a line to
// KINLEX.LOG, and gives the exit status: 0 done, 1 a directory that is not
// there, 2 a failure, 3 refused with nothing changed. The directory is
// locked as a run locks it (KINLEX.LCK); one that another run holds is
// refused (3) with nothing written in it, KINLEX.LOG included.
#pragma once

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "rebuild/restore.h"

namespace kinlex {

int runRestoreCommand(RestoreKind kind, const std::string& directory, FileSystem& fs, std::FILE* out,
                      std::FILE* err);

}  // namespace kinlex
