#include "rebuild/report_screen.h"

#include <sstream>

#include "driver/phase_services.h"
#include "platform/console.h"
#include "screen/keys.h"

namespace kinlex {

namespace {
constexpr size_t kWidth = 80;
}

std::string wrapForScreen(const std::string& lines) {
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

void showReportAndWait(const std::string& lines) {
  setColours(7, 0);
  clearScreen();
  std::istringstream in(wrapForScreen(lines) + "\n\nHit any key to continue.");
  std::string line;
  int row = 1;
  while (std::getline(in, line) && row <= 24) {
    moveCursor(row++, 1);
    writeText(line);
  }
  readKey();
}

void stopWithReport(const std::string& lines) { stopWithMessage(wrapForScreen(lines)); }

}  // namespace kinlex
