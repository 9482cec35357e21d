#include "store/packed_keys.h"

#include <new>

#include "store/element_moves.h"
#include "store/key_copy_parts.h"

namespace kinlex {
namespace {

uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t packedKeyWords(const KeyRule& rule) {
  const uint32_t words = rule.text ? (rule.length + 7) / 8 : 1;
  return words == 0 ? 1 : words;
}

// The key of one element as words that compare like compareKeys: text bytes
// in order (folded when case is ignored), the zero padding after them equal
// for every key; a signed integer with its sign bit turned, so that it
// orders as an unsigned one. Complemented for a descending sort.
void packKey(const KeyRule& rule, const uint8_t* element, uint32_t words, uint64_t* out) {
  const uint8_t* k = element + rule.offset;
  const uint64_t flip = rule.descending ? ~uint64_t{0} : 0;
  if (!rule.text) {
    out[0] = (static_cast<uint64_t>(littleEndian32(k) ^ 0x80000000u)) ^ (flip & 0xFFFFFFFFu);
    return;
  }
  // Whole words of key bytes eight at a time; the last part word byte by
  // byte, with zeros after the key.
  const uint32_t whole = rule.length / 8 < words ? rule.length / 8 : words;
  for (uint32_t w = 0; w < whole; ++w) {
    uint64_t word = keyWord(k + w * 8);
    if (rule.foldCase) word = foldKeyWord(word);
    out[w] = word ^ flip;
  }
  for (uint32_t w = whole; w < words; ++w) {
    uint64_t word = 0;
    for (uint32_t b = 0; b < 8; ++b) {
      const uint32_t i = w * 8 + b;
      uint8_t byte = 0;
      if (i < rule.length) {
        byte = rule.foldCase ? foldKeyByte(k[i]) : k[i];
        if (rule.descending) byte = static_cast<uint8_t>(~byte);
      }
      word = word << 8 | byte;
    }
    out[w] = word;
  }
}

bool PackedKeys::build(const ArrayView& view, const KeyRule& rule, int64_t lo, int64_t hi) {
  lo_ = lo;
  count_ = static_cast<uint32_t>(hi - lo + 1);
  words_ = packedKeyWords(rule);
  keys_.reset(new (std::nothrow) uint64_t[static_cast<uint64_t>(count_) * words_]);
  order_.reset(new (std::nothrow) uint32_t[count_]);
  held_.reset(new (std::nothrow) uint8_t[view.elementSize]);
  if (!keys_ || !order_ || !held_) return false;
  uint64_t* const keys = keys_.get();
  uint32_t* const order = order_.get();
  const uint32_t words = words_;
  copyKeysInParts(count_, [&view, &rule, lo, keys, order, words](uint32_t from, uint32_t to) {
    for (uint32_t e = from; e < to; ++e) {
      packKey(rule, view.element(static_cast<uint32_t>(lo + e)), words, keys + static_cast<uint64_t>(e) * words);
      order[e] = e;
    }
  });
  return true;
}

void PackedKeys::apply(const ArrayView& view) {
  // The order is a compact array already: followed as it is, not copied.
  moveElementsIntoOrderByNumbers(view, lo_, count_, order_.get(), held_.get());
}

}  // namespace kinlex
