// The integrity check's verdict on a kept set (NAME2.OLD, INDIV2.OLD,
// MARR2.OLD or the originals' .ORG set) before it is put in place: the
// same check kinlex-check makes of the .DAT files, told in one sentence.
#pragma once

#include <array>
#include <string>

namespace kinlex::dbtools {

// "" when the three files in directory (host form) are sound; else why not:
// "NAME2.OLD, INDIV2.OLD and MARR2.OLD are damaged (kinlex-check: 2 errors):"
// and the first error found.
std::string setDamage(const std::string& directory, const std::array<std::string, 3>& files);

}  // namespace kinlex::dbtools
