#include "platform/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/escape_delay.h"
#include "platform/exit_status.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/too_small_notice.h"

namespace kinlex {
namespace {

// A blocked key wait wakes this often, to act on a signal or a resize that
// arrived just before the wait began.
constexpr int kIdleWakeMs = 250;
// So many reads in a row that find nothing although input is reported
// ready: the terminal is gone.
constexpr int kMaxEmptyReads = 100;

// DECSCUSR cursor shapes (steady).
constexpr int kBlockCursor = 2;
constexpr int kUnderlineCursor = 4;

constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// One colour pair per foreground and background. With only 64 pairs (8
// colours), pair 0 is grey on black and bright foregrounds are bold.
short pairNumber(uint8_t attribute, ColourDepth depth) {
  int foreground = attributeForeground(attribute);
  int background = attributeBackground(attribute);
  if (depth == ColourDepth::kSixteen) return static_cast<short>(1 + background * 16 + foreground);
  if (depth == ColourDepth::kEight) {
    int index = background * 8 + (foreground & 7);
    return static_cast<short>(index < 7 ? index + 1 : index == 7 ? 0 : index);
  }
  return 0;
}

void initColourPairs(ColourDepth depth) {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      if (depth == ColourDepth::kEight && foreground >= 8) break;
      short pair = pairNumber(makeAttribute(foreground, background), depth);
      short colour = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
      if (pair != 0) init_pair(pair, colour, kCursesColour[background]);
    }
  }
}

attr_t videoAttributes(uint8_t attribute, ColourDepth depth) {
  attr_t video = A_NORMAL;
  if (attributeBlinks(attribute)) video |= A_BLINK;
  if (depth != ColourDepth::kSixteen && attributeForeground(attribute) >= 8) video |= A_BOLD;
  if (depth == ColourDepth::kNone && attributeBackground(attribute) != 0) video |= A_REVERSE;
  return video;
}

// Wide characters need a UTF-8 character type; under the C locale ncursesw
// drops every non-ASCII glyph. Only the character type is set, so number
// formats and collation of the program stay those of the C locale.
void useUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo string capability, or nullptr when the terminal lacks it.
const char* capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

void writeOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string terminalTooSmallMessage(int columns, int rows) {
  return "kinlex needs a terminal of at least 80x25; this one is " + std::to_string(columns) + "x" +
         std::to_string(rows) + ".";
}

TerminalBackend::~TerminalBackend() {
  if (open_ && !isendwin()) endwin();
}

bool TerminalBackend::open(std::string* error) {
  useUtf8CharacterType();
  use_env(FALSE);  // the size is the terminal's, not $LINES/$COLUMNS
  escapeDelayMs_ = escapeDelayFromEnvironment();
  use_tioctl(TRUE);
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = std::getenv("TERM");
    *error = std::string("kinlex cannot use the terminal type \"") + (term ? term : "") + "\".";
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // key sequences are decoded by the KeyDecoder
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // never hold back a screen update because keys are waiting
  scrollok(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
      depth_ = ColourDepth::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      depth_ = ColourDepth::kEight;
    }
    initColourPairs(depth_);
  }
  // Mouse reports where the terminal has them: ncurses sends the request
  // its terminal description names; the reports arrive as bytes for the
  // KeyDecoder like the keys. A terminal without a mouse ignores it.
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  rows_ = LINES;
  columns_ = COLS;
  redrawAll_ = true;
  open_ = true;
  return true;
}

void TerminalBackend::present(const ScreenBuffer& screen) {
  if (!open_) return;
  latest_ = screen;
  havePresented_ = true;
  draw();
}

bool TerminalBackend::largeEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

void TerminalBackend::drawTooSmallNotice() {
  const TooSmallStage stage = quitKeysWhileSmall_ ? TooSmallStage::kStarting : TooSmallStage::kRunning;
  attrset(A_NORMAL);
  erase();
  for (const PlacedLine& line : centreLines(tooSmallNoticeLines(COLS, LINES, stage), COLS, LINES))
    mvaddnstr(line.row, line.column, line.text.c_str(), static_cast<int>(line.text.size()));
  curs_set(0);
  cursorVisibility_ = 0;
  refresh();
}

void TerminalBackend::draw() {
  if (!largeEnough()) {
    if (!tooSmall_) {
      tooSmall_ = true;
      drawTooSmallNotice();
    }
    redrawAll_ = true;
    return;
  }
  tooSmall_ = false;
  if (redrawAll_) erase();  // also clears the part of a larger terminal outside the screen
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = latest_.cells[row][column];
      if (redrawAll_ || !(cell == shown_.cells[row][column])) drawCell(row, column, cell);
    }
  }
  shown_ = latest_;
  redrawAll_ = false;
  placeCursor();
  refresh();
  int shape = latest_.cursorLastLine - latest_.cursorFirstLine >= 3 ? kBlockCursor : kUnderlineCursor;
  setCursorShape(shape);
}

void TerminalBackend::drawCell(int row, int column, const Cell& cell) {
  wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)), L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, videoAttributes(cell.attribute, depth_), pairNumber(cell.attribute, depth_), nullptr);
  // In the bottom right cell the cursor cannot advance and ncurses reports
  // ERR, but the glyph is drawn.
  mvadd_wch(row, column, &glyph);
}

void TerminalBackend::placeCursor() {
  int visibility = latest_.cursorVisible ? 1 : 0;
  if (latest_.cursorVisible) {
    move(std::clamp(latest_.cursorRow, 1, kScreenRows) - 1, std::clamp(latest_.cursorColumn, 1, kScreenColumns) - 1);
  }
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
}

void TerminalBackend::setCursorShape(int shape) {
  if (shape == cursorShape_) return;
  const char* setShape = capability("Ss");
  if (setShape == nullptr) return;
  cursorShape_ = shape;
  // After refresh(), so it does not interleave with ncurses' own output.
  writeOut(tiparm(setShape, shape));
}

void TerminalBackend::onResize() {
  rows_ = LINES;
  columns_ = COLS;
  redrawAll_ = true;
  tooSmall_ = false;  // the notice shows the new size
  clearok(curscr, TRUE);
  draw();
}

int TerminalBackend::readWaitingBytes() {
  const bool noticeShown = tooSmall_;  // what the user saw while typing
  std::string bytes;
  bool resized = false;
  for (;;) {
    int ch = wgetch(stdscr);
    if (ch == ERR) break;
    if (ch == KEY_RESIZE) {
      resized = true;
    } else if (ch >= 0 && ch <= 0xFF) {
      bytes.push_back(static_cast<char>(ch));
      if (bytes.size() >= 4096) break;  // the rest on the next call
    }
  }
  // ncurses notices a new size only on some paths; the size is asked here
  // after every wake-up (a SIGWINCH interrupts the wait).
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0 &&
      (window.ws_row != LINES || window.ws_col != COLS)) {
    resizeterm(window.ws_row, window.ws_col);
    resized = true;
  }
  if (resized || LINES != rows_ || COLS != columns_) onResize();
  if ((noticeShown || !largeEnough()) && !quitKeysWhileSmall_) {
    // The screen the keys would act on could not be seen: no key acts, and
    // a sequence begun before is dropped with them.
    decoder_.discard();
    heldKey_ = 0;
  } else {
    decoder_.feed(bytes);
  }
  return static_cast<int>(bytes.size());
}

void TerminalBackend::terminalGone() { exitProgram(exitStatusForSignal(SIGHUP)); }

int TerminalBackend::takeKey() {
  if (heldKey_ != 0) {
    const int key = heldKey_;
    heldKey_ = 0;
    return key;
  }
  while (auto key = decoder_.nextKey()) {
    if (key->refused) {
      bell();
      continue;
    }
    return clicks_.classify(key->code, std::chrono::steady_clock::now());
  }
  return 0;
}

int TerminalBackend::pollKey() {
  if (!open_) return 0;
  actOnTerminationSignal();
  if (int key = takeKey()) return key;
  readWaitingBytes();
  if (decoder_.hasPending()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, escapeDelayMs_) > 0) readWaitingBytes();
    decoder_.flushPending();
  }
  return takeKey();
}

bool TerminalBackend::inputWaiting() {
  if (!open_) return false;
  actOnTerminationSignal();
  if (heldKey_ == 0) heldKey_ = takeKey();
  if (heldKey_ == 0) {
    readWaitingBytes();
    heldKey_ = takeKey();
  }
  // A sequence begun (a lone Esc so far) is left to waitKey, which gives
  // the rest the escape delay to come before it counts the Esc alone.
  return heldKey_ != 0 || decoder_.hasPending();
}

void TerminalBackend::awaitInput() {
  bool partial = decoder_.hasPending();
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready = ::poll(&input, 1, partial ? escapeDelayMs_ : kIdleWakeMs);
  if (ready == 0 && partial) {
    decoder_.flushPending();
    return;
  }
  int got = readWaitingBytes();  // after a signal: a resize ncurses noticed
  if (ready > 0 && got == 0) {
    bool hungUp = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (hungUp || ++emptyReads_ >= kMaxEmptyReads) terminalGone();
  } else if (got > 0) {
    emptyReads_ = 0;
  }
}

int TerminalBackend::waitKey() {
  if (!open_) return 27;
  for (;;) {
    actOnTerminationSignal();
    if (int key = takeKey()) return key;
    awaitInput();
  }
}

bool TerminalBackend::waitUntilLargeEnough() {
  if (!open_) return false;
  quitKeysWhileSmall_ = true;
  tooSmall_ = false;
  draw();
  bool quit = false;
  while (!quit && !largeEnough()) {
    actOnTerminationSignal();
    while (int key = takeKey()) quit = quit || key == 27 || key == 'q' || key == 'Q';
    if (!quit) awaitInput();
  }
  quitKeysWhileSmall_ = false;
  decoder_.discard();  // keys typed at the notice are not for the first screen
  heldKey_ = 0;
  return !quit;
}

void TerminalBackend::bell() {
  if (open_) beep();
}

void TerminalBackend::shutdown(const ScreenBuffer& screen) {
  if (!open_) return;
  open_ = false;
  std::string restoreShape;
  if (cursorShape_ >= 0) {
    if (const char* reset = capability("Se")) restoreShape = reset;
  }
  curs_set(1);
  mousemask(0, nullptr);
  endwin();
  // The full-screen display is gone; the last screen is printed on the
  // normal one so it can still be read.
  writeOut(restoreShape + (havePresented_ ? screenAsText(screen, depth_) : std::string()));
}

}  // namespace kinlex
