#include <sstream>

#include "driver/phase_services.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/keys.h"

namespace kinlex {

void endRun() {
  setColours(7, 0);
  exitProgram(0);
}

void stopWithMessage(const std::string& lines) {
  // Written from row 1 over whatever the phase showed, each line on a cleared
  // row so it stays readable over the backdrop.
  setColours(7, 0);
  std::istringstream in(lines + "\n\nHit any key to continue.");
  std::string line;
  int row = 1;
  while (std::getline(in, line) && row <= 20) {
    if (line.size() > 80) line.resize(80);
    moveCursor(row++, 1);
    writeText(line + std::string(80 - line.size(), ' '));
  }
  moveCursor(row <= 25 ? row : 25, 1);
  readKey();
  endRun();
}

void stopWithFileError(const FileError& error) {
  stopWithMessage(error.describe() + "\n\nKINLEX has stopped.");
}

}  // namespace kinlex
