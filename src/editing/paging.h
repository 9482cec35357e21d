// The keys the name browser and the change browser answer alike: the
// paging keys, Esc and Alt-F5.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "editing/browser_action.h"
#include "platform/key_codes.h"

namespace kinlex {

// The first item of the page that a paging key (PageDown, PageUp, Home,
// End) shows, in a list of `count` items drawn `pageSize` to a page whose
// last drawn item is `lastShown`; 0 when the key leaves the page as it is
// (PageDown on the last page) or is no paging key.
inline int32_t pageStartAfter(int key, int32_t lastShown, int32_t count, int32_t pageSize) {
  switch (key) {
    case kKeyPageDown:
      return lastShown == count ? 0 : lastShown + 1;
    case kKeyPageUp: {
      // Back over this page and the one before it.
      const int32_t start = lastShown - (2 * pageSize - 1);
      return start >= 3 ? start : 1;
    }
    case kKeyHome:
      return 1;
    case kKeyEnd:
      return std::max<int32_t>(1, count - (pageSize - 1));
    default:
      return 0;
  }
}

// A paging key's answer: the page's first item moves to where the key
// leads (RedrawPage) or, where it leads nowhere, stays (Handled).
inline BrowserAction turnPage(int key, int32_t lastShown, int32_t count, int32_t pageSize, int32_t* pageFirst) {
  const int32_t start = pageStartAfter(key, lastShown, count, pageSize);
  if (start == 0) return BrowserAction::Handled;
  *pageFirst = start;
  return BrowserAction::RedrawPage;
}

// The answer to a key both browsers share (a paging key, Esc: Leave,
// Alt-F5: Quit); nothing for any other key.
inline std::optional<BrowserAction> sharedBrowserKey(int key, int32_t lastShown, int32_t count, int32_t pageSize,
                                                     int32_t* pageFirst) {
  switch (key) {
    case kKeyPageDown:
    case kKeyPageUp:
    case kKeyHome:
    case kKeyEnd:
      return turnPage(key, lastShown, count, pageSize, pageFirst);
    case kKeyEsc:
      return BrowserAction::Leave;
    case kKeyAltF5:
      return BrowserAction::Quit;
    default:
      return std::nullopt;
  }
}

}  // namespace kinlex
