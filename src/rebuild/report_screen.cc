#include "rebuild/report_screen.h"

#include "platform/console.h"
#include "run/end_run.h"

namespace kinlex {

void showReportAndWait(const std::string& lines) {
  setColours(7, 0);
  clearScreen();
  showMessageForKey(lines, "Hit any key to continue.");
}

}  // namespace kinlex
