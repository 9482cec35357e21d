// The contact block shown when the root name is missing and cannot be added:
// four lines naming who maintains the program and how to reach them. This is
// the one place to change it.
#pragma once

#include <array>

namespace kinlex {

inline constexpr std::array<const char*, 4> MaintainerContact = {
    "Please contact the KINLEX maintainers",
    "KINLEX Project, Genealogy Tools Group",
    "Post Box 1000, Anytown",
    "Telephone: 000-000-0000",
};

}  // namespace kinlex
