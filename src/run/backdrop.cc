/*
 * Paints the screen in layers, later text replacing what lies under it: shade first, then titles,
 * then the trademark lines. The shaded part takes its height and title row from the caller, and
 * the title screen completes it to 25 rows.
 */
#include "run/backdrop.h"

#include "platform/colours.h"
#include "platform/console.h"
#include "run/trademark_notice.h"

namespace kinlex {

void drawShadeAndTitles(int shadedRows, int firstTitleRow) {
  setColours(kGrey, kBlack);
  const std::string shade(80, '\xB2');
  for (int row = 1; row <= shadedRows; ++row) {
    moveCursor(row, 1);
    writeText(shade);
  }
  setColours(kYellow, kBlack);
  moveCursor(firstTitleRow, 31);
  writeText(" *    KINLEX   * ");
  moveCursor(firstTitleRow + 1, 31);
  writeText(" *     for     * ");
  moveCursor(firstTitleRow + 2, 25);
  writeText(" Personal Ancestral File (tm) ");
  setColours(kGrey, kBlack);
}

void showTitleScreen() {
  moveCursor(1, 1);
  drawShadeAndTitles(20, 3);
  const std::string blanks(80, ' ');
  for (int row = 21; row <= 25; ++row) {
    moveCursor(row, 1);
    writeText(blanks);
  }
  setColours(kYellow, kBlack);
  // Rows 16 to 18 lie inside the shade, so these lines must follow drawShadeAndTitles.
  moveCursor(16, 12);
  writeText(kTrademarkLine1);
  moveCursor(17, 21);
  writeText(kTrademarkLine2);
  moveCursor(18, 16);
  writeText(kTrademarkLine3);
  setColours(kGrey, kBlack);
}

}  // namespace kinlex
