#include "dbtools/name_tree.h"

namespace kinlex::dbtools {

NameKey nameKey(const std::string& text) {
  NameKey key;
  key.fill(' ');
  for (size_t i = 0; i < text.size() && i < key.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    key[i] = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
  }
  return key;
}

namespace {

struct LinkContext {
  const std::vector<int32_t>& ordered;
  std::vector<uint16_t>& left;
  std::vector<uint16_t>& right;
};

// Links the names at positions [lo, hi) into a balanced subtree and returns
// the name number of its root, 0 for an empty range. The depth is about
// log2 of the range, at most 17 for 65535 names.
uint16_t linkRange(LinkContext& context, size_t lo, size_t hi) {
  if (lo >= hi) return 0;
  size_t middle = lo + (hi - lo) / 2;
  auto number = static_cast<size_t>(context.ordered[middle]);
  context.left[number] = linkRange(context, lo, middle);
  context.right[number] = linkRange(context, middle + 1, hi);
  return static_cast<uint16_t>(number);
}

}  // namespace

void linkBalancedTree(const std::vector<int32_t>& orderedNumbers, size_t rootPosition,
                      std::vector<uint16_t>& leftLinks, std::vector<uint16_t>& rightLinks) {
  if (rootPosition >= orderedNumbers.size()) return;
  LinkContext context{orderedNumbers, leftLinks, rightLinks};
  auto root = static_cast<size_t>(orderedNumbers[rootPosition]);
  leftLinks[root] = linkRange(context, 0, rootPosition);
  rightLinks[root] = linkRange(context, rootPosition + 1, orderedNumbers.size());
}

}  // namespace kinlex::dbtools
