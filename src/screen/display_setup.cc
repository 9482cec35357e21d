#include "screen/display_setup.h"

#include "platform/console.h"

namespace kinlex {

int setupDisplay(DisplayInfo& info) {
  // The console layer refuses to start on a terminal smaller than 80x25, so
  // the screen the program draws on is always 80x25.
  info.screenRows = kScreenRows;
  info.screenColumns = kScreenColumns;
  info.mouseButtons = 0;
  return 0;
}

}  // namespace kinlex
