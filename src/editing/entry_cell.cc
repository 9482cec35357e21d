/*
 * Formats a name and its use count as one fixed-width cell, so that counts line up on the right,
 * and prints it.
 */
#include "editing/entry_cell.h"

#include "platform/console.h"
#include "platform/trim_right.h"

namespace kinlex {

std::string entryCell(const NameEntry& entry) {
  const std::string name = entryName(entry);
  const int32_t count = entry.useCount;
  const std::string digits = std::to_string(count);
  if (count >= -99 && count <= 999) return name + std::string(3 - digits.size(), ' ') + digits;

  const std::string trimmed = trimRight(name);
  // Count 1234 fits beside a 15-character name (19 places) but not a 16-character one.
  if (trimmed.size() + digits.size() > kEntryCellWidth) return name + "***";
  return trimmed + std::string(kEntryCellWidth - trimmed.size() - digits.size(), ' ') + digits;
}

void drawEntryCell(const NameEntry& entry) { writeText(entryCell(entry)); }

}  // namespace kinlex
