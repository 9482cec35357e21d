/*
 * Tells the user, once the database files have been replaced, how to check the results and how to
 * go back to the .OLD files.
 */
#include "driver/closing_screen.h"

#include "platform/colours.h"
#include "platform/console.h"
#include "run/backdrop.h"

namespace kinlex {

void showClosingScreen(const RunState& state) {
  setColours(kGrey, kBlack);
  clearScreen();
  drawShadeAndTitles(5, 2);
  moveCursor(7, 1);
  std::string first = "KINLEX has finished.  Check the results with RECSCAN";
  // As the screens show it: a directory from the command line upper-cased.
  const std::string& shown = state.dataPathShown.empty() ? state.dataPath : state.dataPathShown;
  if (shown.size() > 1) first += " " + shown.substr(0, shown.size() - 1);
  writeLine(first + ".");
  writeLine("The original copies of INDIV2.DAT, MARR2.DAT, and NAME2.DAT have been renamed");
  writeLine("to INDIV2.OLD, MARR2.OLD, and NAME2.OLD.  If there are any problems reported");
  writeLine("by RECSCAN, you can delete the new files KINLEX has made and rename the .OLD");
  writeLine("files to their original names (see your DOS manual for details).");
  writeLine("If you have any questions, read the KINLEXxx.DOC file.");
}

}  // namespace kinlex
