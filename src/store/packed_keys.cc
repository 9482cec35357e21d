#include "store/packed_keys.h"

#include <cstring>
#include <new>

namespace kinlex {
namespace {

uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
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
  for (uint32_t w = 0; w < words; ++w) {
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

}  // namespace

bool PackedKeys::build(const ArrayView& view, const KeyRule& rule, int64_t lo, int64_t hi) {
  lo_ = lo;
  count_ = static_cast<uint32_t>(hi - lo + 1);
  words_ = rule.text ? (rule.length + 7) / 8 : 1;
  if (words_ == 0) words_ = 1;
  keys_.reset(new (std::nothrow) uint64_t[static_cast<uint64_t>(count_) * words_]);
  order_.reset(new (std::nothrow) uint32_t[count_]);
  held_.reset(new (std::nothrow) uint8_t[view.elementSize]);
  if (!keys_ || !order_ || !held_) return false;
  for (uint32_t e = 0; e < count_; ++e) {
    packKey(rule, view.element(static_cast<uint32_t>(lo + e)), words_, keys_.get() + static_cast<uint64_t>(e) * words_);
    order_[e] = e;
  }
  return true;
}

void PackedKeys::apply(const ArrayView& view) {
  const uint32_t size = view.elementSize;
  auto at = [&](uint32_t e) { return view.element(static_cast<uint32_t>(lo_ + e)); };
  for (uint32_t start = 0; start < count_; ++start) {
    if (order_[start] == start) continue;
    std::memcpy(held_.get(), at(start), size);
    uint32_t place = start;
    for (;;) {
      const uint32_t source = order_[place];
      order_[place] = place;
      if (source == start) {
        std::memcpy(at(place), held_.get(), size);
        break;
      }
      std::memcpy(at(place), at(source), size);
      place = source;
    }
  }
}

}  // namespace kinlex
