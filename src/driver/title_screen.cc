/*
 * Paints the 80 by 25 backdrop, shade in rows 1 to 20 and blanks below, and shows a phase's
 * message in a window over it. The backdrop overwrites the whole screen, so showPhaseMessage draws
 * it first, then the window, and presents the two together.
 */
#include "driver/phase_services.h"
#include "driver/trademark_notice.h"
#include "platform/console.h"

namespace kinlex {

void showTitleScreen() {
  moveCursor(1, 1);
  setColours(7, 0);
  const std::string shade(80, '\xB2');
  for (int row = 1; row <= 20; ++row) {
    moveCursor(row, 1);
    writeText(shade);
  }
  const std::string blanks(80, ' ');
  for (int row = 21; row <= 25; ++row) {
    moveCursor(row, 1);
    writeText(blanks);
  }
  // The titles go on after the shade, which would otherwise cover them.
  setColours(14, 0);
  moveCursor(3, 31);
  writeText(" *    KINLEX   * ");
  moveCursor(4, 31);
  writeText(" *     for     * ");
  moveCursor(5, 25);
  writeText(" Personal Ancestral File (tm) ");
  moveCursor(16, 12);
  writeText(kTrademarkLine1);
  moveCursor(17, 21);
  writeText(kTrademarkLine2);
  moveCursor(18, 16);
  writeText(kTrademarkLine3);
  setColours(7, 0);
}

void showPhaseMessage(RunState& state, const std::string& message) {
  state.phaseMessage = message;
  state.messageWindow.lines = {message};
  // The left column depends on the message's length, so it is set anew for each message.
  state.messageWindow.layout.left = static_cast<int16_t>(messageWindowLeft(message));
  showTitleScreen();
  showWindow(state.messageWindow);
  presentScreen();
}

}  // namespace kinlex
