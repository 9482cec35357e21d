/*
 * Swaps the program's console backend and exit handler for test ones while a HeadlessConsole
 * lives, and reads the resulting screen back as text or cell colours. An exit becomes a
 * ProgramExited exception, which runUntilExit turns into a status.
 */
#include "support/headless_console.h"

namespace kinlex::testing {
namespace {
[[noreturn]] void throwingExit(int status) { throw ProgramExited{status}; }
}  // namespace

// Both setters return what was installed before, kept here for the destructor to put back.
HeadlessConsole::HeadlessConsole()
    : previousBackend_(setConsoleBackend(&backend_)), previousHandler_(setExitHandler(throwingExit)) {}

HeadlessConsole::~HeadlessConsole() {
  setConsoleBackend(previousBackend_);
  setExitHandler(previousHandler_);
}

std::string screenRow(int row, bool trim) {
  std::string text = screenBuffer().rowText(row);
  if (trim) {
    // A row of blanks gives npos and is erased from 0, leaving an empty string.
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

std::string screenText(int row, int column, int length) {
  return screenBuffer().rowText(row).substr(column - 1, length);
}

std::string screenFlow(const ScreenBuffer& screen) {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = screen.rowText(row);
    // On a blank row npos + 1 wraps to 0, so the whole text goes and the row is skipped.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) all += (all.empty() ? "" : " ") + text;
  }
  return all;
}

std::string screenDump() {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    all += screenRow(row);
    if (row < kScreenRows) all += '\n';
  }
  return all;
}

int cellForeground(int row, int column) { return attributeForeground(screenBuffer().at(row, column).attribute); }
int cellBackground(int row, int column) { return attributeBackground(screenBuffer().at(row, column).attribute); }
bool cellBlinks(int row, int column) { return attributeBlinks(screenBuffer().at(row, column).attribute); }

}  // namespace kinlex::testing
