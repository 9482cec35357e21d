// The console backend of a real terminal, on ncursesw. The only code that
// writes to the terminal: every cell is drawn as the code page 437 glyph of
// its byte, at the top left of the terminal, in the PC's colours; key bytes
// are read raw and turned into PC key codes by the KeyDecoder.
#pragma once

#include <string>

#include "platform/console_backend.h"
#include "platform/double_click.h"
#include "platform/escape_delay.h"
#include "platform/key_decoder.h"
#include "platform/screen_text.h"

namespace kinlex {

// The one line for a terminal too small for the 80x25 screen.
std::string terminalTooSmallMessage(int columns, int rows);

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend() = default;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;
  ~TerminalBackend() override;

  // Takes over the terminal on standard input and output (full screen, raw
  // keys, colours). False with a one-line reason when ncurses cannot.
  bool open(std::string* error);

  // While the window is smaller than 80x25, shows the notice of the size
  // needed and waits until it is large enough (true), or until Esc or Q
  // (false). No other key acts. Call before anything is presented.
  bool waitUntilLargeEnough();
  // The window's size now.
  int windowColumns() const { return columns_; }
  int windowRows() const { return rows_; }

  void present(const ScreenBuffer& screen) override;
  int pollKey() override;
  bool inputWaiting() override;
  int waitKey() override;
  void bell() override;
  // Gives the terminal back and prints the last screen on it (nothing when
  // no screen was ever presented).
  void shutdown(const ScreenBuffer& screen) override;

 private:
  void draw();
  void drawCell(int row, int column, const Cell& cell);
  void placeCursor();
  void setCursorShape(int shape);
  void onResize();
  bool largeEnough() const;
  void drawTooSmallNotice();
  // Waits for input (or a signal, or the idle wake), reads it and ends the
  // program when the terminal is gone.
  void awaitInput();
  // Reads every byte already waiting into the decoder and notes a resize.
  // Returns the number of bytes read.
  int readWaitingBytes();
  [[noreturn]] void terminalGone();
  // The next decoded key (refused characters ring the bell), or 0: the key
  // inputWaiting took out of the decoder first.
  int takeKey();

  bool open_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  KeyDecoder decoder_;
  DoubleClickDetector clicks_;
  ScreenBuffer latest_{};   // what the program last presented
  ScreenBuffer shown_{};    // what the terminal shows
  bool havePresented_ = false;
  bool redrawAll_ = true;
  bool tooSmall_ = false;
  bool quitKeysWhileSmall_ = false;  // waitUntilLargeEnough: Esc and Q are read
  int rows_ = 0;
  int columns_ = 0;
  int cursorVisibility_ = -1;  // as last set with curs_set
  int cursorShape_ = -1;       // DECSCUSR number last sent, -1 none
  int emptyReads_ = 0;         // input reported ready but none read, in a row
  int heldKey_ = 0;            // decoded by inputWaiting, not taken yet
  int escapeDelayMs_ = kEscapeDelayMs;  // how long a begun escape sequence may wait for its rest
};

}  // namespace kinlex
