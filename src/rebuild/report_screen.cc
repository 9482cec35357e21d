/*
 * Shows a message screen in fixed colours, set before clearing, and awaits a key.
 */
#include "rebuild/report_screen.h"

#include "platform/colours.h"
#include "platform/console.h"
#include "run/end_run.h"

namespace kinlex {

void showReportAndWait(const std::string& lines) {
  setColours(kGrey, kBlack);
  clearScreen();
  showMessageForKey(lines, "Hit any key to continue.");
}

}  // namespace kinlex
