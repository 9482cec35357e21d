#include "editing/name_find.h"

#include <algorithm>

#include "matching/sound_alike_index.h"
#include "platform/key_codes.h"
#include "run/name_entry.h"
#include "store/array_keys.h"

namespace kinlex {
namespace {

// Letter case folded as the table's sort folds it.
uint8_t folded(char c) { return foldKeyByte(static_cast<uint8_t>(c)); }

// The order of the name's first text.size() characters against the text.
int comparePrefix(const std::string& name, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t a = i < name.size() ? folded(name[i]) : ' ';
    const uint8_t b = folded(text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

std::string nameAt(RunState& state, int32_t index) {
  fetchElement(state.tableHandle, index, &workEntry);
  return entryName(workEntry);
}

// The name an entry had when the browser started: the table is sorted on it.
std::string sortedName(RunState& state, const NameBrowser& browser, int32_t index) {
  auto renamed = browser.renamedFrom.find(index);
  return renamed != browser.renamedFrom.end() ? renamed->second : nameAt(state, index);
}

bool isRenamed(const NameBrowser& browser, int32_t index) { return browser.renamedFrom.count(index) != 0; }

// The first entry of the sorted order whose sorted name is not below (or,
// with `above`, is above) the text in its first characters.
int32_t boundary(RunState& state, const NameBrowser& browser, const std::string& text, bool above) {
  int32_t low = 1;
  int32_t high = state.nameCount + 1;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    const int order = comparePrefix(sortedName(state, browser, middle), text);
    if (order < 0 || (above && order == 0)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The first entry after `after` that starts with the text, or 0.
int32_t firstAfter(RunState& state, const NameBrowser& browser, const std::string& text, int32_t after, int32_t from,
                   int32_t to) {
  int32_t best = 0;
  // In the sorted run of the text: the first entry that still has its name.
  for (int32_t index = std::max(from, after + 1); index < to; ++index) {
    if (!isRenamed(browser, index)) {
      best = index;
      break;
    }
  }
  // Renamed entries stand anywhere.
  for (const auto& [index, oldName] : browser.renamedFrom) {
    if (index <= after || (best != 0 && index >= best)) continue;
    if (comparePrefix(nameAt(state, index), text) == 0) best = index;
  }
  return best;
}

void setFindText(RunState& state, NameBrowser& browser, const std::string& text, BrowserAction* action) {
  browser.find.text = text;
  const int32_t found = nextNameStartingWith(state, browser, text, 0);
  browser.find.noMatch = found == 0;
  if (found != 0) *action = showEntry(state, browser, found);
}

bool isFindCharacter(int key) { return key >= 32 && key <= 255 && key != 127; }

}  // namespace

bool startsFind(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) return true;
  // The accented letters of the PC character set.
  return (key >= 0x80 && key <= 0x9A) || (key >= 0xA0 && key <= 0xA5) || key == 0xE1;
}

int32_t nextNameStartingWith(RunState& state, const NameBrowser& browser, const std::string& text, int32_t after) {
  if (state.nameCount <= 0) return 0;
  const int32_t from = boundary(state, browser, text, false);
  const int32_t to = boundary(state, browser, text, true);
  if (const int32_t next = firstAfter(state, browser, text, after, from, to)) return next;
  return after > 0 ? firstAfter(state, browser, text, 0, from, to) : 0;
}

BrowserAction showEntry(RunState& state, NameBrowser& browser, int32_t index) {
  // The entry's cell on the page that begins at pageFirst.
  auto cellOnPage = [&browser, index]() -> BrowserCell {
    const int32_t offset = index - browser.pageFirst;
    return {1 + offset % kPageRows, 1 + offset / kPageRows * kCellColumnStep, index};
  };
  if (index >= browser.pageFirst && index <= browser.lastShown) {
    browser.previousHighlight = browser.highlight;
    browser.highlight = cellOnPage();
    redrawHighlight(state, browser);
    return BrowserAction::Handled;
  }
  // The page of 80 that holds it, counted from the first name.
  browser.pageFirst = index - (index - 1) % kCellsPerPage;
  browser.savedHighlight = cellOnPage();
  browser.restoreHighlight = true;
  return BrowserAction::RedrawPage;
}

std::optional<BrowserAction> handleFindKey(RunState& state, NameBrowser& browser, int key) {
  NameFind& find = browser.find;
  BrowserAction action = BrowserAction::Handled;
  if (!find.active) {
    if (startsFind(key)) {
      find.active = true;
      setFindText(state, browser, std::string(1, static_cast<char>(key)), &action);
      return action;
    }
    if (key == kKeyF3 && !find.text.empty()) {
      // F3 after a find ended takes it up again.
      find.active = true;
    } else {
      return std::nullopt;
    }
  }
  switch (key) {
    case kKeyEsc:
    case kKeyEnter:
      find.active = false;
      return action;
    case kKeyBackspace:
      if (find.text.size() <= 1) {
        find.active = false;
        find.text.clear();
        find.noMatch = false;
        return action;
      }
      setFindText(state, browser, find.text.substr(0, find.text.size() - 1), &action);
      return action;
    case kKeyF3: {
      const int32_t next = nextNameStartingWith(state, browser, find.text, browser.highlight.index);
      find.noMatch = next == 0;
      if (next != 0) action = showEntry(state, browser, next);
      return action;
    }
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyHome:
    case kKeyEnd:
      // Moving on: the find ends and the browser moves.
      find.active = false;
      return std::nullopt;
    default:
      if (isFindCharacter(key) && find.text.size() < static_cast<size_t>(kNameLength))
        setFindText(state, browser, find.text + static_cast<char>(key), &action);
      return action;  // every other key does nothing while a find is active
  }
}

std::string findRowText(const NameBrowser& browser) {
  std::string text = "Find: " + browser.find.text;
  if (browser.find.noMatch) text += "   - no name starts with these letters";
  return text;
}

void rememberRename(NameBrowser& browser, int32_t index, const std::string& oldName, const std::string& newName) {
  browser.renamedFrom.emplace(index, oldName);  // the first name stays: the table is sorted on it
  if (browser.soundAlikes) browser.soundAlikes->changeText(index, newName);
  browser.mostUsedAlike.clear();
}

}  // namespace kinlex
