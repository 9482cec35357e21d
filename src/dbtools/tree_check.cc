/*
 * Checks the binary tree that the name records form through their left and right links, adding
 * findings as it goes instead of stopping at the first. checkNameTree settles on a start record,
 * tests the range of the links, walks in order from the start and last reports the records the
 * walk never entered. The steps share one Tree, whose state array carries the walk's marks into
 * that last pass.
 */
#include "dbtools/tree_check.h"

#include <string>

#include "dbtools/name_texts.h"
#include "dbtools/name_tree.h"
#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

// A record is kOnPath from its entry until both its subtrees are finished, then kDone. Meeting
// kOnPath again therefore means a link back to the record itself or to one above it, while kDone
// means a second way into a finished subtree.
enum : uint8_t { kUnseen = 0, kOnPath = 1, kDone = 2 };

// Refers to the caller's records and report, so it must not outlive them. state is indexed by name
// number; slot 0 stays unused because 0 as a link means no child.
struct Tree {
  const std::vector<uint8_t>& records;
  int32_t available;
  int32_t nameCount;
  CheckReport& report;
  std::vector<uint8_t> state;

  // number must lie in 1..available: name 3 starts at byte 42, and 0 would point before the
  // buffer.
  const uint8_t* record(int32_t number) const {
    return records.data() + static_cast<size_t>(number - 1) * kNameRecordLength;
  }
  uint16_t link(int32_t number, bool left) const { return readRef(record(number), left ? 0 : 19); }
  std::string text(int32_t number) const { return nameRecordText(record(number)); }
  // "name 5 (record 6) "Smith""
  std::string describe(int32_t number) const {
    return "name " + std::to_string(number) + " (record " + std::to_string(number + 1) + ") " +
           quotedName(text(number));
  }
};

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

void add(Tree& tree, FindingKind kind, int32_t number, const std::string& text) {
  addFinding(tree.report, kind, kNameFile, number + 1, text);
}

// Returns 0 when no record holds the root name. The caller then still walks from name 1, but hands
// the 0 on as its own result.
int32_t findRoot(Tree& tree) {
  if (isRootText(tree.text(1))) return 1;
  for (int32_t k = 2; k <= tree.available; ++k) {
    if (!isRootText(tree.text(k))) continue;
    add(tree, FindingKind::rootElsewhere, k,
        "The root name is " + tree.describe(k) + ", not name number 1 (record 2), which holds " +
            quotedName(tree.text(1)) + "; the tree is walked from the root name.");
    return k;
  }
  add(tree, FindingKind::rootMissing, 1,
      "Record 2 (name number 1) holds " + quotedName(tree.text(1)) +
          ", not the root name \"Name\", and no other record holds it; the tree is walked from record 2.");
  return 0;
}

void checkLinkRanges(Tree& tree) {
  for (int32_t k = 1; k <= tree.available; ++k) {
    for (bool left : {true, false}) {
      uint16_t target = tree.link(k, left);
      if (target <= tree.available) continue;
      // With 90 names present and 100 stated, a link to 95 points behind the end of the file, and
      // one to 120 lies above the count.
      std::string where = target <= tree.nameCount
                              ? " points behind the end of the file, which holds only " +
                                    std::to_string(tree.available) + " names."
                              : " lies above the name count of " + std::to_string(tree.nameCount) + ".";
      add(tree, FindingKind::linkOutOfRange, k,
          capitalized(tree.describe(k)) + ": its " + (left ? "left" : "right") + " link " +
              std::to_string(target) + where);
    }
  }
}

// Whether the walk goes on to the child; a child already entered is
// reported instead, as a cycle when it is still on the path from the root.
bool enter(Tree& tree, int32_t parent, bool left, uint16_t child) {
  if (child == 0 || child > tree.available) return false;  // out of range: reported by checkLinkRanges
  const char* side = left ? "left" : "right";
  if (tree.state[child] == kOnPath) {
    std::string target = child == parent ? std::string("the record itself")
                                         : tree.describe(child) + ", which lies above it in the tree";
    add(tree, FindingKind::cycle, parent,
        capitalized(tree.describe(parent)) + ": its " + side + " link leads back to " + target +
            ", so the links form a cycle.");
    return false;
  }
  if (tree.state[child] == kDone) {
    add(tree, FindingKind::reachedTwice, child,
        capitalized(tree.describe(child)) + " is reached a second time, through the " + side + " link of " +
            tree.describe(parent) + ".");
    return false;
  }
  // Marked on entry, before the child is pushed, so a record gets onto the path at most once and
  // the walk ends even when the links form a cycle.
  tree.state[child] = kOnPath;
  return true;
}

void walk(Tree& tree, int32_t start) {
  struct Step {
    int32_t number;
    int stage;  // 0: go left, 1: visit and go right, 2: leave
  };
  std::vector<Step> path;
  tree.state[start] = kOnPath;
  path.push_back({start, 0});
  int32_t previous = 0;
  NameKey previousKey{};
  while (!path.empty()) {
    Step& step = path.back();
    const int32_t number = step.number;
    if (step.stage == 0) {
      // The stage moves on before the push, because push_back may reallocate path and leave step
      // dangling.
      step.stage = 1;
      uint16_t child = tree.link(number, true);
      if (enter(tree, number, true, child)) path.push_back({child, 0});
    } else if (step.stage == 1) {
      step.stage = 2;
      NameKey key = nameKey(tree.text(number));
      // Equal keys pass. The record just visited becomes the next one to compare with even when it
      // is out of order, so keys A, C, B, D give one finding, at B.
      if (previous != 0 && key < previousKey)
        add(tree, FindingKind::outOfOrder, number,
            "In the in-order walk of the tree, " + tree.describe(number) + " follows " + tree.describe(previous) +
                " but sorts before it.");
      previous = number;
      previousKey = key;
      uint16_t child = tree.link(number, false);
      if (enter(tree, number, false, child)) path.push_back({child, 0});
    } else {
      tree.state[number] = kDone;
      path.pop_back();
    }
  }
}

}  // namespace

bool isRootText(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  std::string trimmed = end == std::string::npos ? std::string() : text.substr(0, end + 1);
  return upperCased(trimmed) == "NAME";
}

int32_t checkNameTree(const std::vector<uint8_t>& records, int32_t available, int32_t nameCount,
                      CheckReport& report) {
  if (nameCount == 0) {
    addFinding(report, FindingKind::rootMissing, kNameFile, 2,
               std::string(kNameFile) + " states no names, so it lacks the root name \"Name\".");
    return 0;
  }
  if (available <= 0) return 0;  // the short file is reported already
  Tree tree{records, available, nameCount, report, std::vector<uint8_t>(static_cast<size_t>(available) + 1, kUnseen)};
  int32_t root = findRoot(tree);
  checkLinkRanges(tree);
  walk(tree, root != 0 ? root : 1);
  // A cycle cut off from the root shows up here only, as unreachable records, since the walk never
  // gets to its links.
  for (int32_t k = 1; k <= available; ++k)
    if (tree.state[k] == kUnseen)
      add(tree, FindingKind::unreachable, k, capitalized(tree.describe(k)) + " cannot be reached from the root.");
  return root;
}

}  // namespace kinlex::dbtools
