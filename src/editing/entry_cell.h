// One name of the name browser as its 19-character cell: the name and its
// use count.
#pragma once

#include <string>

#include "run/name_entry.h"

namespace kinlex {

constexpr int kEntryCellWidth = 19;

// A count from -99 to 999: the 16-character name and the count in three
// places. A wider count: the name without trailing blanks and the count
// right-aligned in 19 places, or the 16-character name and "***" when the
// two do not fit.
std::string entryCell(const NameEntry& entry);

// Prints the entry's cell at the cursor in the current colours.
void drawEntryCell(const NameEntry& entry);

}  // namespace kinlex
