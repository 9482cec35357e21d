#include "rebuild/tree_links.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "rebuild/maintainer_contact.h"
#include "run/end_run.h"
#include "run/name_entry.h"
#include "run/phase_message.h"
#include "store/array_search.h"
#include "store/virtual_array.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

bool notYetPlaced(const NameEntry& entry) { return entry.leftLink == 0 && entry.rightLink == 0; }

// The root, first looked for by the case-folded search over the kept names.
int32_t searchForRoot(const RunState& state) {
  requestNameKey(state.tableHandle, state.keptNameCount);
  std::memset(&workEntry, 0, sizeof workEntry);
  setEntryName(workEntry, "Name");
  const int32_t found = searchRange(arrayRequest, &workEntry);
  return found >= 1 ? found : 0;
}

// The root, looked for again by a scan that makes its own comparison before
// the root is given up.
int32_t scanForRoot(const RunState& state) {
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (isRootName(workEntry)) return k;
  }
  return 0;
}

// The messages go one below the other from row 1 over the backdrop, each
// on a cleared row so that the shade does not run into the text.
class MessageLines {
 public:
  void print(const std::string& text) {
    moveCursor(row_++, 1);
    writeText(text.size() < 80 ? text + std::string(80 - text.size(), ' ') : text.substr(0, 80));
  }

 private:
  int row_ = 1;
};

[[noreturn]] void showContactBlockAndEnd(MessageLines& lines) {
  for (const char* line : MaintainerContact) lines.print(line);
  lines.print("");
  lines.print("for corrective action.  Thank you.");
  endRun(kExitStopped);
}

// The root entry at the new last index, numbered 1; the next alphabetizing
// gives it its upper-case copy and its place.
void addRootEntry(RunState& state) {
  ++state.keptNameCount;
  std::memset(&workEntry, 0, sizeof workEntry);
  setEntryName(workEntry, "Name");
  workEntry.useCount = 1;
  workEntry.oldNumber = 0;
  workEntry.newNumber = 1;
  storeElement(state.tableHandle, state.keptNameCount, &workEntry);
}

// Rounding down never lets a midpoint reach the last index from below, so
// the last entry hangs off the one before it unless it is the root.
void linkLastEntry(const RunState& state, int32_t rootIndex) {
  const int32_t last = state.keptNameCount;
  if (last < 2 || last == rootIndex) return;
  fetchElement(state.tableHandle, last, &workEntry);
  const int32_t lastNumber = workEntry.newNumber;
  fetchElement(state.tableHandle, last - 1, &workEntry);
  if (workEntry.rightLink != 0) return;
  workEntry.rightLink = lastNumber;
  storeElement(state.tableHandle, last - 1, &workEntry);
}

}  // namespace

void linkSubtree(ArrayHandle table, int32_t m, int32_t lo, int32_t hi) {
  const int32_t l = (m + lo) / 2;
  const int32_t r = (hi + m) / 2;
  fetchElement(table, l, &workEntry);
  const int32_t leftNumber = workEntry.newNumber;
  const bool leftFree = notYetPlaced(workEntry);
  fetchElement(table, r, &workEntry);
  const int32_t rightNumber = workEntry.newNumber;
  const bool rightFree = notYetPlaced(workEntry);
  fetchElement(table, m, &workEntry);
  if (l != m && leftFree) workEntry.leftLink = leftNumber;
  if (r != m && rightFree) workEntry.rightLink = rightNumber;
  storeElement(table, m, &workEntry);
  if (l != m && leftFree) linkSubtree(table, l, lo, m);
  if (r != m && rightFree) linkSubtree(table, r, m, hi);
}

int buildTreeLinks(RunState& state) {
  showPhaseMessage(state, "Developing new left and right links");
  int32_t rootIndex = searchForRoot(state);
  if (rootIndex == 0) {
    MessageLines lines;
    lines.print("The root name was not found.  Initiating a detailed search to verify.");
    rootIndex = scanForRoot(state);
    if (rootIndex == 0) {
      lines.print("");
      lines.print("Root name verified not present.");
      lines.print("");
      // With no name cleared the table has no free element for a root.
      if (state.keptNameCount >= state.nameCount) showContactBlockAndEnd(lines);
      addRootEntry(state);
      presentScreen();
      return 1;
    }
    lines.print("");
    lines.print("Root name found!  Continuing with left and right links.");
    lines.print("");
    presentScreen();
  }
  linkSubtree(state.tableHandle, rootIndex, 1, state.keptNameCount);
  linkLastEntry(state, rootIndex);
  return 0;
}

}  // namespace kinlex
