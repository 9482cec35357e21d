#include "rebuild/report_screen.h"

#include <sstream>

#include "platform/console.h"
#include "run/end_run.h"
#include "screen/key_input.h"

namespace kinlex {

void showReportAndWait(const std::string& lines) {
  setColours(7, 0);
  clearScreen();
  std::istringstream in(wrapForScreen(lines) + "\n\nHit any key to continue.");
  std::string line;
  int row = 1;
  while (std::getline(in, line) && row <= 24) {
    moveCursor(row++, 1);
    writeText(line);
  }
  readKey();
}

void stopWithReport(const std::string& lines, ExitStatus status) { stopWithMessage(lines, status); }

}  // namespace kinlex
