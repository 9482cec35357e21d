/*
 * Stores the message, fits the window's left column to its length and paints the backdrop before
 * the window, so the window ends up on top.
 */
#include "run/phase_message.h"

#include "platform/console.h"
#include "run/backdrop.h"
#include "screen/window.h"

namespace kinlex {

void showPhaseMessage(RunState& state, const std::string& message) {
  state.phaseMessage = message;
  state.messageWindow.lines = {message};
  // The 21 characters of "Gathering information" give column 38 - 10 = 28.
  state.messageWindow.layout.left = static_cast<int16_t>(messageWindowLeft(message));
  showTitleScreen();
  showWindow(state.messageWindow);
  presentScreen();
}

}  // namespace kinlex
