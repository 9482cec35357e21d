// Console services: the operations every screen of the program relies on.
// They work on one screen buffer; the installed backend shows it and
// supplies the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console_backend.h"
#include "platform/screen_buffer.h"

namespace kinlex {

// Installs the backend (not owned); returns the previous one. Resets the
// screen buffer to blank grey-on-black with the cursor at 1,1.
ConsoleBackend* setConsoleBackend(ConsoleBackend* backend);
ConsoleBackend* consoleBackend();
const ScreenBuffer& screenBuffer();
// A number that changes whenever a call may have changed a cell of the
// screen (writing, clearing, scrolling, a new backend); the same number
// means the cells are as they were.
uint64_t screenContentVersion();

void moveCursor(int row, int column);
void moveCursor(int row, int column, bool visible);
void moveCursor(int row, int column, bool visible, int firstLine, int lastLine);
void setColours(int foreground, int background);
// Bytes of the PC character set, one cell each, from the cursor on; writing
// past column 80 goes on at column 1 of the next row (scrolling on row 25).
void writeText(std::string_view bytes);
// writeText, then the cursor to column 1 of the next row; scrolls on row 25.
void writeLine(std::string_view bytes);
void writeNumber(long value, int width);
void clearScreen();
int cursorRow();
int cursorColumn();
void textMode80();
// A key code, or 0 when none is waiting; never waits. Mouse reports are
// passed by.
int pollKeyboard();
// True when a key or a mouse report is waiting or on its way (the first
// bytes of a key's sequence came), so that waitInput would answer without
// waiting for the user; takes nothing. Shows the screen first when it
// changed since it was last shown.
bool inputWaiting();
// Waits for a key (shows the screen first); mouse reports are passed by.
int waitKeyboard();
// Waits for a key or a mouse report (shows the screen first): a key code or
// a mouse code of platform/mouse_event.h.
int waitInput();
// The longest line readTypedLine takes (paths on the host may be long).
constexpr size_t kTypedLineLength = 1024;
// Echoed line input ended by Enter, in a field from the cursor to the right
// edge of the screen: printable characters are added at the end, Backspace
// takes back the last one; a line wider than the field scrolls inside it
// (its first cell then shows a left-pointing triangle). Up to
// kTypedLineLength characters; the line is returned without the Enter.
std::string readTypedLine();
void tone(int frequency, int durationMs);

// Shows the buffer now / only when the last showing is older than ~33 ms
// (and something changed since it).
void presentScreen();
void presentScreenThrottled();

}  // namespace kinlex
