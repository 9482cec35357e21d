#include "driver/dialogs.h"

#include <cstdlib>
#include <sstream>

#include "platform/absolute_path.h"
#include "platform/colours.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/directory_lock.h"
#include "rebuild/recovery.h"
#include "run/backdrop.h"
#include "run/end_run.h"
#include "screen/key_input.h"
#include "screen/window.h"

namespace kinlex {

int showWarningScreen(int foreground, int background) {
  setColours(foreground, background);
  clearScreen();
  setColours(foreground + 16, background);
  const char* warning = "W A R N I N G ! ! !";
  const int spots[5][2] = {{5, 10}, {5, 50}, {6, 30}, {7, 10}, {7, 50}};
  for (const auto& spot : spots) {
    moveCursor(spot[0], spot[1]);
    writeText(warning);
  }
  setColours(foreground, background);
  const char* lines[4] = {"This program will access and write to your Personal Ancestral File",
                          "files.  You should have a back up copy or be using a copy of the PAF",
                          "files with this program to insure that you can recover any information",
                          "that may inadvertently be lost."};
  for (int i = 0; i < 4; ++i) {
    moveCursor(11 + i, 5);
    writeText(lines[i]);
  }
  moveCursor(17, 15);
  writeText("HAVE YOU MADE A BACK UP OR ARE YOU USING A COPY?");
  moveCursor(20, 14);
  writeText("Push the F1 key to continue, any other key to abort.");
  return readKey();
}

std::string withoutLeadingBlanks(const std::string& raw) {
  return raw.substr(std::min(raw.find_first_not_of(' '), raw.size()));
}

std::string normalizeCommandTail(const std::string& raw) {
  std::string tail = withoutLeadingBlanks(raw);
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tail;
}

bool directoryExists(RunState& state, const std::string& path) {
  return !path.empty() && state.files->directoryExists(path);
}

bool fileExists(RunState& state, const std::string& name) { return state.files->fileExists(name); }

std::string expandHomeDirectory(const std::string& typed, const std::string& home) {
  if (home.empty() || typed.empty() || typed[0] != '~') return typed;
  if (typed.size() > 1 && typed[1] != '/' && typed[1] != '\\') return typed;  // "~ann" is a name of its own
  std::string expanded = home;
  if (typed.size() > 1 && !expanded.empty() && (expanded.back() == '/' || expanded.back() == '\\')) expanded.pop_back();
  return expanded + typed.substr(1);
}

std::string directoryTried(RunState& state, const std::string& path) {
  const std::string host = absoluteHostDirectory(state.files->hostPath(path));
  if (host.empty()) return path;
  // The screen shows PC characters; a host name they cannot spell is shown
  // byte by byte.
  return utf8ToCp437(host).value_or(host);
}

namespace {

void setUpDirectoryMenu(RunState& state) {
  state.menuWindow.title = " Where is NAME2.DAT located? ";
  state.menuWindow.lines = {"1.  A:                       ", "2.  B:                       ",
                            "3.  C:\\PAF\\DATA              ", "4.  Other                    ",
                            "0.  Return to System         "};
  state.menuWindow.layout.left = 20;
  state.menuWindow.layout.result = 1;
}

void showCheckFailure(const char* firstLine, const std::string& tried, const std::string& more = "") {
  setColours(kGrey, kBlack);
  clearScreen();
  writeLine(firstLine);
  // The directory tried, so a mistyped path can be seen for what it was.
  std::istringstream lines(wrapForScreen("The directory tried: " + tried + (more.empty() ? "" : "\n" + more)));
  for (std::string line; std::getline(lines, line);) writeLine(line);
  writeLine("");
  writeLine("Hit any key to try again.");
  readKey();
}

// A directory that cannot be had for this run: the reason (which names the
// directory), then back to the menu.
void showLockRefusal(const std::string& lines) {
  setColours(kGrey, kBlack);
  clearScreen();
  std::istringstream in(wrapForScreen(lines));
  for (std::string line; std::getline(in, line);) writeLine(line);
  writeLine("");
  writeLine("Hit any key to try again.");
  readKey();
}

// The path typed under "Other", read at row 21 with the menu still shown.
std::string readOtherLocation() {
  moveCursor(21, 25);
  writeText("Location of NAME2.DAT: ");
  const char* home = std::getenv("HOME");
  std::string typed = readTypedLine();
  if (home != nullptr) typed = expandHomeDirectory(typed, utf8ToCp437(home).value_or(home));
  moveCursor(21, 25);
  setColours(kGrey, kBlack);
  writeText(std::string(80, ' '));
  return typed;
}

// Locks the chosen directory for this run. Held by another run or not
// lockable: from the menu the user is told and chooses again (false); a
// directory from the command line, with no menu to go back to, ends the run.
bool lockChosenDirectory(RunState& state, bool fromCommandLine) {
  std::string refusal;
  switch (state.directoryLock.acquire(*state.files, state.dataPath)) {
    case LockOutcome::Acquired:
      return true;
    case LockOutcome::Held:
      // Named as the host knows it, like a directory that failed its check.
      refusal = heldDirectoryMessage(directoryTried(state, state.dataPath), state.directoryLock.holderProcess()) +
                "\nNothing in it has been touched.";
      if (fromCommandLine)
        stopWithMessage(refusal + "\nStart KINLEX again once that run has ended.\nKINLEX has stopped.", kExitRefused);
      showLockRefusal(refusal + "\nChoose another directory, or try again once that run has ended.");
      return false;
    case LockOutcome::Failed:
      refusal = state.directoryLock.failure().describe() + "\n\nThe directory cannot be locked for this run.";
      if (fromCommandLine) stopWithMessage(refusal + "\nKINLEX has stopped.", kExitStopped);
      showLockRefusal(refusal);
      return false;
  }
  return false;
}

}  // namespace

void chooseDataLocation(RunState& state) {
  for (;;) {
    // While the menu is up no directory is in use.
    state.directoryLock.release();
    showTitleScreen();
    setUpDirectoryMenu(state);
    const bool fromCommandLine = state.commandTailUsable && !state.commandTail.empty();
    if (fromCommandLine) {
      // Found by the spelling as typed, shown upper-cased.
      state.dataPath = state.commandTailAsTyped.empty() ? state.commandTail : state.commandTailAsTyped;
      state.dataPathShown = state.commandTail;
    } else {
      showWindow(state.menuWindow);
      switch (state.menuWindow.layout.result) {
        case 1: state.dataPath = "A:\\"; break;
        case 2: state.dataPath = "B:\\"; break;
        case 3: state.dataPath = "C:\\PAF\\DATA\\"; break;
        case 4: state.dataPath = readOtherLocation(); break;
        default: endRun();
      }
      state.dataPathShown = state.dataPath;
      showTitleScreen();
    }
    if (state.dataPath.empty() || state.dataPath.back() != '\\') state.dataPath += '\\';
    if (state.dataPathShown.empty() || state.dataPathShown.back() != '\\') state.dataPathShown += '\\';
    const char* failure = nullptr;
    // Two directories that differ only in letter case, neither spelled as
    // typed: taking one would be a guess, and the wrong one would be rebuilt.
    const std::string ambiguity = state.files->spellingAmbiguity(state.dataPath + "NAME2.DAT");
    if (!ambiguity.empty()) {
      showCheckFailure("The directory you have selected cannot be told apart from another one.",
                       state.dataPath.substr(0, state.dataPath.size() - 1),
                       ambiguity + "\nType it with its letters in the case the system spells them.");
      if (fromCommandLine) state.commandTailUsable = false;
      continue;
    }
    if (!directoryExists(state, state.dataPath)) {
      failure = "The directory you have selected does not exist.";
    } else if (!lockChosenDirectory(state, fromCommandLine)) {
      continue;
    } else {
      // An interrupted replacement may have left the directory without
      // NAME2.DAT: it is put right before the directory is judged.
      recoverInterruptedReplacement(state);
      if (!fileExists(state, state.dataPath + "NAME2.DAT"))
        failure = "The directory you have selected does not contain NAME2.DAT.";
    }
    if (!failure) return;
    showCheckFailure(failure, directoryTried(state, state.dataPath));
    // A command-line directory that fails is not taken again: the menu
    // follows, so the user is never caught in the failure message.
    if (fromCommandLine) state.commandTailUsable = false;
  }
}

RulesChoice chooseRules(RunState& state) {
  for (;;) {
    showTitleScreen();
    const CapitalizationRules& r = state.rules;
    moveCursor(21, 18);
    writeText(r.alwaysCapitalizeFirst ? "First letter ALWAYS capitialized" : "First letter case remains as is");
    moveCursor(22, 18);
    writeText(r.capitalizeAfterMc ? "The letter following Mc is capitalized"
                                  : "The letter following Mc is NOT capitalized");
    moveCursor(23, 18);
    writeText(r.capitalizeAfterMac ? "The letter following Mac is capitalized"
                                   : "The letter following Mac is NOT capitalized");
    state.menuWindow.title = "     Rules to follow in capitalizing     ";
    state.menuWindow.lines = {"1.  Always capitialize the first letter", "2.  Capitalize after Mc ",
                              "3.  Capitalize after Mac     ", "4.  Change the directory     ",
                              "0.  Proceed                  "};
    state.menuWindow.layout.left = static_cast<int16_t>(38 - static_cast<int>(state.menuWindow.title.size()) / 2);
    state.menuWindow.layout.result = 1;
    showWindow(state.menuWindow);
    switch (state.menuWindow.layout.result) {
      case 1: state.rules.alwaysCapitalizeFirst = !state.rules.alwaysCapitalizeFirst; break;
      case 2: state.rules.capitalizeAfterMc = !state.rules.capitalizeAfterMc; break;
      case 3: state.rules.capitalizeAfterMac = !state.rules.capitalizeAfterMac; break;
      case 4:
        // The directory menu follows even when the directory came from the
        // command line: taking the command line again would change nothing.
        state.commandTailUsable = false;
        return RulesChoice::ChangeDirectory;
      default: return RulesChoice::Proceed;
    }
  }
}

}  // namespace kinlex
