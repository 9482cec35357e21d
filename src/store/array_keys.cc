#include "store/array_keys.h"

namespace kinlex {

int resolveRange(const ArrayRequest& request, const ArrayView& view, int64_t* lo, int64_t* hi) {
  *lo = request.first < 0 ? 0 : request.first;
  const uint32_t last = static_cast<uint32_t>(request.last);
  *hi = last >= view.elementCount ? static_cast<int64_t>(view.elementCount) - 1 : static_cast<int64_t>(last);
  return *hi < *lo ? kArrayBounds : kArrayOk;
}

int openRange(const ArrayRequest& request, ArrayView* view, int64_t* lo, int64_t* hi) {
  if (!lookupArray(request.handle, view)) return kArrayBadHandle;
  if (resolveRange(request, *view, lo, hi) != kArrayOk) return kArrayBounds;
  return kArrayOk;
}

bool keyRuleFor(const ArrayRequest& request, const ArrayView& view, KeyRule* rule) {
  rule->offset = request.keyOffset;
  rule->length = request.keyLength;
  rule->foldCase = request.exactCase == 0;
  rule->descending = request.descending != 0;
  if (request.keyType == kKeyText) {
    rule->text = true;
  } else if (request.keyType == kKeyInteger) {
    rule->text = false;
    if (rule->length != 4) return false;
  } else {
    return false;
  }
  // Keys are compared where the elements lie; a key reaching past its
  // element would read a neighbour's bytes (or past the storage).
  return rule->offset < view.elementSize && rule->offset + rule->length <= view.elementSize;
}

namespace {

int32_t littleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int compareAscending(const KeyRule& rule, const uint8_t* a, const uint8_t* b) {
  const uint8_t* ka = a + rule.offset;
  const uint8_t* kb = b + rule.offset;
  if (!rule.text) {
    const int32_t va = littleEndian32(ka);
    const int32_t vb = littleEndian32(kb);
    return va < vb ? -1 : (va > vb ? 1 : 0);
  }
  // Eight bytes at a time while they agree, then byte by byte from the
  // first word that differs (or the part word at the end).
  uint32_t from = 0;
  while (from + 8 <= rule.length) {
    uint64_t wa = keyWord(ka + from);
    uint64_t wb = keyWord(kb + from);
    if (rule.foldCase) {
      wa = foldKeyWord(wa);
      wb = foldKeyWord(wb);
    }
    if (wa != wb) return wa < wb ? -1 : 1;
    from += 8;
  }
  for (uint32_t i = from; i < rule.length; ++i) {
    const uint8_t ca = rule.foldCase ? foldKeyByte(ka[i]) : ka[i];
    const uint8_t cb = rule.foldCase ? foldKeyByte(kb[i]) : kb[i];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

int compareKeys(const KeyRule& rule, const uint8_t* a, const uint8_t* b) {
  const int order = compareAscending(rule, a, b);
  return rule.descending ? -order : order;
}

}  // namespace kinlex
