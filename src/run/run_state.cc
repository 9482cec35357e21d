#include "run/run_state.h"

#include "platform/colours.h"

namespace kinlex {

NameEntry workEntry{};
ArrayRequest arrayRequest{};

namespace {

std::string menuFooter() {
  // " <Character> ", up and down arrows, then the return-key symbol.
  return std::string(" <Character> ") + '\x18' + ' ' + '\x19' + ' ' + '\x11' + '\xC4' + '\xD9' + " or use mouse ";
}

// The colours of a window's parts.
struct WindowColours {
  ColourPair frame, text, select, title, footer;
};

WindowSpec windowSpec(WindowKind kind, EdgeType edgeType, int top, int left, const WindowColours& colours) {
  WindowSpec layout;
  layout.kind = kind;
  layout.edgeType = edgeType;
  layout.top = static_cast<int16_t>(top);
  layout.left = static_cast<int16_t>(left);
  layout.frameFore = colours.frame.foreground;
  layout.frameBack = colours.frame.background;
  layout.textFore = colours.text.foreground;
  layout.textBack = colours.text.background;
  layout.selectFore = colours.select.foreground;
  layout.selectBack = colours.select.background;
  layout.titleFore = colours.title.foreground;
  layout.titleBack = colours.title.background;
  layout.footerFore = colours.footer.foreground;
  layout.footerBack = colours.footer.background;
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
  // The phase message: yellow frame, white text on blue, on row 21.
  state.messageWindow.layout =
      windowSpec(WindowKind::message, EdgeType::single, 21, messageWindowLeft(state.phaseMessage),
                 {.frame = {kYellow, kBlue}, .text = {kWhite, kBlue}, .select = {kBlack, kBlack},
                  .title = {kYellow, kBlue}, .footer = {kYellow, kBlue}});
  state.messageWindow.lines = {state.phaseMessage};
  state.messageWindow.title.clear();
  state.messageWindow.footer.clear();

  // The notice: yellow frame, white text on red, on row 21 from column 23.
  state.noticeWindow.layout = windowSpec(WindowKind::notice, EdgeType::single, 21, 23,
                                         {.frame = {kYellow, kRed}, .text = {kWhite, kRed}, .select = {kBlack, kBlack},
                                          .title = {kYellow, kRed}, .footer = {kYellow, kRed}});
  state.noticeWindow.lines = {"", "", ""};
  state.noticeWindow.footer = "Hit any key to continue";

  // The menu: double frame, black text on grey, the chosen line white on
  // black; from row 8, column 20.
  state.menuWindow.layout = windowSpec(WindowKind::menu, EdgeType::doubled, 8, 20,
                                       {.frame = {kYellow, kGrey}, .text = {kBlack, kGrey}, .select = {kWhite, kBlack},
                                        .title = {kYellow, kGrey}, .footer = {kYellow, kGrey}});
  state.menuWindow.lines = {"", "", "", "", ""};
  state.menuWindow.footer = menuFooter();

  state.palette.warningColours = {kYellow, kRed};
}

void setRunPalette(RunState& state) {
  state.palette.screenColours = {kGrey, kBlack};
  state.palette.listColours = {kGrey, kBlue};
  state.palette.highlightColours = {kYellow, kRed};
  state.palette.dialogColours = {kGrey, kBlue};
  state.palette.dialogFrameColours = {kYellow, kBlack};
  state.rules = CapitalizationRules{};
}

}  // namespace kinlex
