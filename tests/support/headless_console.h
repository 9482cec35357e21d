// Test fixture pieces: a headless console with scripted keys, an exit
// handler that unwinds back into the test, and screen helpers.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_backend.h"
#include "platform/program_exit.h"

namespace kinlex::testing {

// Thrown by the test exit handler: the program tried to end with `status`.
struct ProgramExited {
  int status;
};

// Installs a fresh HeadlessBackend and the throwing exit handler for the
// life of the object.
class HeadlessConsole {
 public:
  HeadlessConsole();
  ~HeadlessConsole();
  HeadlessBackend& backend() { return backend_; }
  void keys(const std::vector<int>& codes) { backend_.pushKeys(codes); }
  void type(const std::string& text) { backend_.pushText(text); }

 private:
  HeadlessBackend backend_;
  ConsoleBackend* previousBackend_;
  ExitHandler previousHandler_;
};

// Row text (1-based) of the current screen buffer, trailing blanks removed
// when `trim`.
std::string screenRow(int row, bool trim = true);
// Part of a row: `length` characters from `column` (1-based).
std::string screenText(int row, int column, int length);
// All 25 rows joined by newlines, each with trailing blanks removed.
std::string screenDump();
// The rows of screen that hold text, each without its trailing blanks,
// joined by one blank: a sentence wrapped over two rows reads whole.
std::string screenFlow(const ScreenBuffer& screen);
// Foreground and background of one cell.
int cellForeground(int row, int column);
int cellBackground(int row, int column);
bool cellBlinks(int row, int column);

// Runs fn and returns the exit status it ended the program with, or -1 when
// fn returned normally.
template <typename Fn>
int runUntilExit(Fn&& fn) {
  try {
    fn();
  } catch (const ProgramExited& exited) {
    return exited.status;
  }
  return -1;
}

}  // namespace kinlex::testing
