// The name tree of the name file: the root "Name" at name number 1, links
// in range, every record reached from the root exactly once, and an
// in-order walk in ascending upper-case order.
#pragma once

#include <cstdint>
#include <vector>

#include "dbtools/check_report.h"

namespace kinlex::dbtools {

// records holds the name records of the names 1..available, 21 bytes each
// (name number k at (k - 1) * 21); nameCount is the count the header states.
// The walk is iterative and marks each record it enters, so a damaged tree
// costs at most one visit per record and one look at each link. Returns the
// root name's number, 0 when no record holds it.
int32_t checkNameTree(const std::vector<uint8_t>& records, int32_t available, int32_t nameCount,
                      CheckReport& report);

// True for "Name" in any letter case, trailing blanks ignored.
bool isRootText(const std::string& text);

}  // namespace kinlex::dbtools
