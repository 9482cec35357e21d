// The order and shape of the name tree: the key the names are ordered by,
// and balanced links over names already in that order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/formats.h"

namespace kinlex::dbtools {

// The ordering key of a name text: a-z upper-cased, every other byte as it
// is, blank-padded to 17 bytes. Compared as unsigned bytes this is the order
// of the program's last alphabetizing (blank-padded upper-case names), so a
// shorter name sorts before a longer one that begins with it.
using NameKey = std::array<uint8_t, kNameTextLength>;
NameKey nameKey(const std::string& text);

// Links of a tree over the names in orderedNumbers (name numbers in key
// order): the name at rootPosition is the tree's root, and each side of it
// is balanced over its range by splitting at midpoints, so an in-order walk
// gives orderedNumbers. leftLinks and rightLinks are indexed by name number
// and must be large enough for every number; entries not in the tree are
// left as they are.
void linkBalancedTree(const std::vector<int32_t>& orderedNumbers, size_t rootPosition,
                      std::vector<uint16_t>& leftLinks, std::vector<uint16_t>& rightLinks);

}  // namespace kinlex::dbtools
