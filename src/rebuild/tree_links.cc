#include "rebuild/tree_links.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/exit_status.h"
#include "rebuild/maintainer_contact.h"
#include "run/end_run.h"
#include "run/name_entries.h"
#include "run/name_entry.h"
#include "run/phase_message.h"
#include "store/array_search.h"
#include "store/array_slots.h"
#include "store/virtual_array.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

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

namespace {

// The fields of an entry that the linking reads and writes, for entries
// lo..hi at nodes[k - lo]: the whole walk runs over these instead of
// fetching three entries and storing one for every place; which were given
// a link is kept beside them.
struct TreeNode {
  int32_t newNumber;
  int32_t leftLink;
  int32_t rightLink;
};

void linkNodes(std::vector<TreeNode>& nodes, std::vector<bool>& linked, int32_t base, int32_t m, int32_t lo,
               int32_t hi) {
  const int32_t l = (m + lo) / 2;
  const int32_t r = (hi + m) / 2;
  const TreeNode left = nodes[static_cast<size_t>(l - base)];
  const TreeNode right = nodes[static_cast<size_t>(r - base)];
  const bool leftFree = left.leftLink == 0 && left.rightLink == 0;
  const bool rightFree = right.leftLink == 0 && right.rightLink == 0;
  TreeNode& middle = nodes[static_cast<size_t>(m - base)];
  if (l != m && leftFree) middle.leftLink = left.newNumber;
  if (r != m && rightFree) middle.rightLink = right.newNumber;
  if ((l != m && leftFree) || (r != m && rightFree)) linked[static_cast<size_t>(m - base)] = true;
  if (l != m && leftFree) linkNodes(nodes, linked, base, l, lo, m);
  if (r != m && rightFree) linkNodes(nodes, linked, base, r, m, hi);
}

}  // namespace

void linkSubtree(ArrayHandle table, int32_t m, int32_t lo, int32_t hi) {
  if (lo > m || m > hi) return;
  // The entries are read and their links written where they lie when the
  // table holds lo..hi, else fetched and stored one at a time.
  ArrayView view;
  const bool inPlace = lo >= 0 && lookupNameEntries(table, hi, &view);
  // Every place the walk reaches lies in lo..hi.
  std::vector<TreeNode> nodes(static_cast<size_t>(hi - lo) + 1);
  std::vector<bool> linked(nodes.size(), false);
  for (int32_t k = lo; k <= hi; ++k) {
    TreeNode& node = nodes[static_cast<size_t>(k - lo)];
    if (inPlace) {
      const uint8_t* entry = view.element(static_cast<uint32_t>(k));
      node = TreeNode{entryInt(entry, offsetof(NameEntry, newNumber)), entryInt(entry, offsetof(NameEntry, leftLink)),
                      entryInt(entry, offsetof(NameEntry, rightLink))};
    } else {
      fetchElement(table, k, &workEntry);
      node = TreeNode{workEntry.newNumber, workEntry.leftLink, workEntry.rightLink};
    }
  }
  linkNodes(nodes, linked, lo, m, lo, hi);
  // Only links change; the entries given one are stored again.
  for (int32_t k = lo; k <= hi; ++k) {
    if (!linked[static_cast<size_t>(k - lo)]) continue;
    const TreeNode& node = nodes[static_cast<size_t>(k - lo)];
    if (inPlace) {
      uint8_t* entry = view.element(static_cast<uint32_t>(k));
      setEntryInt(entry, offsetof(NameEntry, leftLink), node.leftLink);
      setEntryInt(entry, offsetof(NameEntry, rightLink), node.rightLink);
      continue;
    }
    fetchElement(table, k, &workEntry);
    workEntry.leftLink = node.leftLink;
    workEntry.rightLink = node.rightLink;
    storeElement(table, k, &workEntry);
  }
}

int buildTreeLinks(RunState& state) {
  showPhaseMessage(state, kTreeLinksMessage);
  if (linkWhenTheRootIsFound(state)) return 0;
  return buildTreeLinksWithoutTheRoot(state);
}

bool linkWhenTheRootIsFound(RunState& state) {
  const int32_t rootIndex = searchForRoot(state);
  if (rootIndex == 0) return false;
  linkSubtree(state.tableHandle, rootIndex, 1, state.keptNameCount);
  linkLastEntry(state, rootIndex);
  return true;
}

int buildTreeLinksWithoutTheRoot(RunState& state) {
  MessageLines lines;
  lines.print("The root name was not found.  Initiating a detailed search to verify.");
  const int32_t rootIndex = scanForRoot(state);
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
  linkSubtree(state.tableHandle, rootIndex, 1, state.keptNameCount);
  linkLastEntry(state, rootIndex);
  return 0;
}

}  // namespace kinlex
