#include "run/run_state.h"

namespace kinlex {

NameEntry workEntry{};
ArrayRequest arrayRequest{};

namespace {

std::string menuFooter() {
  // " <Character> ", up and down arrows, then the return-key symbol.
  return std::string(" <Character> ") + '\x18' + ' ' + '\x19' + ' ' + '\x11' + '\xC4' + '\xD9' + " or use mouse ";
}

WindowSpec windowSpec(int kind, int edgeType, int top, int left, ColourPair frame, ColourPair text,
                      ColourPair select, ColourPair title, ColourPair footer) {
  WindowSpec layout;
  layout.kind = static_cast<int16_t>(kind);
  layout.edgeType = static_cast<int16_t>(edgeType);
  layout.top = static_cast<int16_t>(top);
  layout.left = static_cast<int16_t>(left);
  layout.frameFore = frame.foreground;
  layout.frameBack = frame.background;
  layout.textFore = text.foreground;
  layout.textBack = text.background;
  layout.selectFore = select.foreground;
  layout.selectBack = select.background;
  layout.titleFore = title.foreground;
  layout.titleBack = title.background;
  layout.footerFore = footer.foreground;
  layout.footerBack = footer.background;
  return layout;
}

}  // namespace

int messageWindowLeft(const std::string& message) { return 38 - static_cast<int>(message.size()) / 2; }

void initRunState(RunState& state) {
  // The table is created with workEntry as the fill of every element, and
  // element 0 must stay all zero bytes: start from clean shared records.
  workEntry = NameEntry{};
  arrayRequest = ArrayRequest{};
  state.phaseMessage = "Gathering information";
  state.messageWindow.layout = windowSpec(0, 1, 21, messageWindowLeft(state.phaseMessage), {14, 1}, {15, 1}, {0, 0},
                                        {14, 1}, {14, 1});
  state.messageWindow.lines = {state.phaseMessage};
  state.messageWindow.title.clear();
  state.messageWindow.footer.clear();

  state.noticeWindow.layout = windowSpec(1, 1, 21, 23, {14, 4}, {15, 4}, {0, 0}, {14, 4}, {14, 4});
  state.noticeWindow.lines = {"", "", ""};
  state.noticeWindow.footer = "Hit any key to continue";

  state.menuWindow.layout = windowSpec(2, 2, 8, 20, {14, 7}, {0, 7}, {15, 0}, {14, 7}, {14, 7});
  state.menuWindow.lines = {"", "", "", "", ""};
  state.menuWindow.footer = menuFooter();

  state.palette.warningColours = {14, 4};
}

void setRunPalette(RunState& state) {
  state.palette.screenColours = {7, 0};
  state.palette.listColours = {7, 1};
  state.palette.highlightColours = {14, 4};
  state.palette.dialogColours = {7, 1};
  state.palette.dialogFrameColours = {14, 0};
  state.rules = CapitalizationRules{};
}

}  // namespace kinlex
