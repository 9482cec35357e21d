#include "run/end_run.h"

#include <sstream>

#include "platform/background_work.h"
#include "platform/colours.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/program_exit.h"
#include "screen/key_input.h"

namespace kinlex {
namespace {

// The files made ahead that the run leaves unused go before it ends
// (platform/program_exit.h); the lines telling which could not, or "".
std::string removeFilesMadeAhead() {
  const std::string trouble = runExitCleanup();
  return trouble.empty() ? "" : trouble + "The next start of KINLEX in this directory tidies up.";
}

}  // namespace

void endRun(ExitStatus status) {
  // Nothing of the end runs beside work over the run's records.
  awaitBackgroundWork();
  const std::string trouble = removeFilesMadeAhead();
  // A run that ends quietly tells the failure as a stop does.
  if (!trouble.empty())
    stopWithMessage(trouble + "\nKINLEX has stopped.", status == kExitFinished ? kExitStopped : status);
  setColours(kGrey, kBlack);
  exitProgram(status);
}

std::string wrapForScreen(const std::string& lines) {
  constexpr size_t kWidth = 80;
  std::istringstream in(lines);
  std::string line;
  std::string wrapped;
  bool first = true;
  auto emit = [&](const std::string& piece) {
    if (!first) wrapped += '\n';
    wrapped += piece;
    first = false;
  };
  while (std::getline(in, line)) {
    while (line.size() > kWidth) {
      const size_t blank = line.rfind(' ', kWidth);
      if (blank == std::string::npos || blank == 0) {
        emit(line.substr(0, kWidth));
        line.erase(0, kWidth);
      } else {
        emit(line.substr(0, blank));
        line.erase(0, blank + 1);
      }
    }
    emit(line);
  }
  if (!lines.empty() && lines.back() == '\n') wrapped += '\n';
  return wrapped;
}

void showMessage(const std::string& lines) {
  // Written from row 1 over whatever the phase showed, each line on a cleared
  // row so it stays readable over the backdrop.
  setColours(kGrey, kBlack);
  std::istringstream in(wrapForScreen(lines));
  std::string line;
  int row = 1;
  while (std::getline(in, line) && row <= 24) {
    moveCursor(row++, 1);
    writeText(line + std::string(80 - line.size(), ' '));
  }
  moveCursor(row <= 25 ? row : 25, 1);
}

int showMessageForKey(const std::string& lines, const std::string& prompt) {
  showMessage(lines + "\n\n" + prompt);
  return readKey();
}

void stopWithMessage(const std::string& lines, ExitStatus status) {
  awaitBackgroundWork();
  const std::string trouble = removeFilesMadeAhead();
  showMessageForKey(trouble.empty() ? lines : lines + "\n\n" + trouble, "Hit any key to continue.");
  endRun(status);
}

void stopWithFileError(const FileError& error) {
  stopWithMessage(error.describe() + "\n\nKINLEX has stopped.");
}

}  // namespace kinlex
