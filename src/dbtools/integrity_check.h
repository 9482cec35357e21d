// The integrity check of a database directory (NAME2.DAT, INDIV2.DAT,
// MARR2.DAT): header counts against file sizes, the name references of the
// records that are not deleted, the name tree, and the names nothing uses.
#pragma once

#include <array>
#include <string>

#include "dbtools/check_report.h"

namespace kinlex::dbtools {

// Fills report and returns its exit status: 0 sound, 1 errors, 2 a file
// could not be read. Only reads; the work is bounded by the file sizes and
// by 65535 names whatever the damage.
int checkDatabase(const std::string& directory, CheckReport& report);

// The same check of the three files under other names (NAME2.OLD,
// INDIV2.OLD, MARR2.OLD, in that order): whether a kept set is sound.
int checkDatabaseSet(const std::string& directory, const std::array<std::string, 3>& files, CheckReport& report);

}  // namespace kinlex::dbtools
