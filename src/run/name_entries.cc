#include "run/name_entries.h"

#include "run/name_entry.h"

namespace kinlex {
namespace {

template <typename View>
bool holdsNameEntriesTo(const View& view, int64_t last) {
  return last >= 0 && view.elementSize == sizeof(NameEntry) && int64_t{view.elementCount} > last;
}

}  // namespace

bool readNameEntries(ArrayHandle handle, int64_t last, ArrayReadView* view) {
  return readArray(handle, view) && holdsNameEntriesTo(*view, last);
}

bool lookupNameEntries(ArrayHandle handle, int64_t last, ArrayView* view) {
  return lookupArray(handle, view) && holdsNameEntriesTo(*view, last);
}

}  // namespace kinlex
