#include "dbtools/generated_names.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "dbtools/name_texts.h"
#include "dbtools/name_tree.h"
#include "layout/formats.h"

namespace kinlex::dbtools {

namespace {

// Key order with the exact bytes as tie-breaker, so spellings that differ only
// in letter case come out the same way with every sort implementation.
bool sortsBefore(const std::string& a, const std::string& b) {
  NameKey keyA = nameKey(a), keyB = nameKey(b);
  if (keyA != keyB) return keyA < keyB;
  return a < b;
}

void putName(std::vector<uint8_t>& file, size_t number, const std::string& text, uint16_t left,
             uint16_t right) {
  uint8_t* record = file.data() + number * kNameRecordLength;
  encodeWord(left, record);
  std::copy(text.begin(), text.end(), record + 2);  // the rest stays zero
  encodeWord(right, record + 19);
}

// Most names are used a few times, some often, about one in eight never.
std::vector<uint64_t> useWeights(size_t nameCount, size_t rootNumber, Prng& rng) {
  std::vector<uint64_t> cumulative(nameCount + 1, 0);
  for (size_t k = 1; k <= nameCount; ++k) {
    uint64_t weight = 0;
    if (k != rootNumber && !rng.chance(125)) weight = rng.chance(100) ? 20 + rng.below(80) : 1 + rng.below(6);
    cumulative[k] = cumulative[k - 1] + weight;
  }
  return cumulative;
}

}  // namespace

GeneratedNames generateNames(int32_t nameCount, int32_t rootNumber, Prng& rng) {
  bool hasRoot = rootNumber > 0;
  std::vector<std::string> texts = makeNameTexts(nameCount - (hasRoot ? 1 : 0), rng);
  if (hasRoot) texts.insert(texts.begin(), "Name");

  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sortsBefore(texts[a], texts[b]); });
  size_t treeRootPosition = order.size() / 2;
  if (hasRoot) treeRootPosition = static_cast<size_t>(std::find(order.begin(), order.end(), 0) - order.begin());
  size_t treeRootText = order[treeRootPosition];

  // The tree's root gets its number; the other names take the remaining
  // numbers in the (random) order they were made, as a file grows by entry.
  auto treeRootNumber = static_cast<int32_t>(hasRoot ? rootNumber : 1);
  std::vector<int32_t> numberOf(texts.size());
  int32_t next = 1;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i == treeRootText) {
      numberOf[i] = treeRootNumber;
      continue;
    }
    if (next == treeRootNumber) ++next;
    numberOf[i] = next++;
  }

  std::vector<int32_t> orderedNumbers(order.size());
  for (size_t p = 0; p < order.size(); ++p) orderedNumbers[p] = numberOf[order[p]];
  std::vector<uint16_t> left(texts.size() + 1, 0), right(texts.size() + 1, 0);
  linkBalancedTree(orderedNumbers, treeRootPosition, left, right);

  GeneratedNames names;
  names.file.assign((texts.size() + 1) * kNameRecordLength, 0);
  auto header = composeNameHeader(static_cast<int32_t>(texts.size()));
  std::copy(header.begin(), header.end(), names.file.begin());
  for (size_t i = 0; i < texts.size(); ++i) {
    auto number = static_cast<size_t>(numberOf[i]);
    putName(names.file, number, texts[i], left[number], right[number]);
  }
  names.cumulative = useWeights(texts.size(), hasRoot ? static_cast<size_t>(rootNumber) : 0, rng);
  return names;
}

uint16_t drawName(const GeneratedNames& names, Prng& rng) {
  uint64_t total = names.cumulative.back();
  if (total == 0) return 0;
  uint64_t ticket = rng.next() % total;
  auto found = std::upper_bound(names.cumulative.begin(), names.cumulative.end(), ticket);
  return static_cast<uint16_t>(found - names.cumulative.begin());
}

}  // namespace kinlex::dbtools
