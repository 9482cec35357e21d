// Writes the three files of a generated database into a directory.
#pragma once

#include <string>

#include "dbtools/generator.h"

namespace kinlex::dbtools {

// Creates the directory when absent and writes NAME2.DAT, INDIV2.DAT and
// MARR2.DAT. Unless overwrite is set, a directory that already holds any of
// the three files is refused before anything is written, and each file is
// created exclusively, so an existing database is never written over.
// Returns 0, or -1 with problem saying what failed.
int writeDatabase(const std::string& directory, const DatabaseFiles& files, bool overwrite, std::string& problem);

}  // namespace kinlex::dbtools
