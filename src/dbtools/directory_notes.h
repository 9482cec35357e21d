// What a run of KINLEX is doing in a database directory, or left there, as
// the integrity check tells it before its findings: a run that holds the
// directory (the files may be changing), and the journal of a replacement
// that was interrupted. Only reads; takes no lock.
#pragma once

#include <string>
#include <vector>

namespace kinlex::dbtools {

// One sentence per line; none when no run holds the directory and no
// replacement was interrupted.
std::vector<std::string> directoryNotes(const std::string& directory);

}  // namespace kinlex::dbtools
