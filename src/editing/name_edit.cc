// Editing the highlighted name: the edit dialog and what each typed text or
// deletion does to the table, the dictionary and the change list.
#include <cstdlib>
#include <string>

#include "editing/change_list.h"
#include "editing/dictionary.h"
#include "editing/name_browser.h"
#include "editing/name_find.h"
#include "editing/name_status.h"
#include "editing/notice.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/screen_buffer.h"
#include "platform/trim_right.h"
#include "run/name_entry.h"
#include "run/run_state.h"
#include "screen/line_editor.h"
#include "store/array_search.h"
#include "table/name_key_request.h"

namespace kinlex {
namespace {

constexpr int kNewNameRow = 14;
constexpr int kNewNameColumn = 37;

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string padName(const std::string& text) {
  std::string padded = text.substr(0, kNameLength);
  padded.resize(kNameLength, ' ');
  return padded;
}

// What a replacement does, for the status line; when room is left, that the
// typed text named an entry of the table, which made the edit a replacement
// rather than a rename.
std::string replacementReport(const std::string& oldName, const std::string& newName, int32_t uses) {
  const std::string report = trimRight(oldName) + " will be replaced by " + trimRight(newName) + ": " +
                             usesText(uses) + (uses == 1 ? " moves" : " move");
  for (const char* note : {" (not a rename: name exists)", " (not a rename)"}) {
    const std::string noted = report + note;
    if (noted.size() <= static_cast<size_t>(kScreenColumns)) return noted;
  }
  return report;
}

void drawEditDialog(const RunState& state, const NameEntry& entry) {
  const ColourPair frame = state.palette.dialogFrameColours;
  const ColourPair inside = state.palette.dialogColours;
  const std::string rule(29, '\xC4');

  setColours(frame.foreground, frame.background);
  moveCursor(10, 25, false);
  writeText('\xDA' + rule + '\xBF');
  for (int row = 11; row <= 14; ++row) {
    setColours(frame.foreground, frame.background);
    moveCursor(row, 25, false);
    writeText("\xB3");
    setColours(inside.foreground, inside.background);
    writeText(std::string(29, ' '));
    setColours(frame.foreground, frame.background);
    writeText("\xB3");
  }
  moveCursor(15, 25, false);
  writeText('\xC0' + rule + '\xD9');

  setColours(inside.foreground, inside.background);
  moveCursor(11, 27, false);
  writeText("Old Name: " + entryName(entry));
  moveCursor(12, 27, false);
  writeText("Number: ");
  writeNumber(entry.useCount, 6);
  moveCursor(kNewNameRow, 27, false);
  writeText("New Name: ");
}

void storeName(RunState& state, int32_t index, const std::string& name) {
  fetchElement(state.tableHandle, index, &workEntry);
  setEntryName(workEntry, name);
  storeElement(state.tableHandle, index, &workEntry);
}

// A change record for the highlighted name (newRef 0 = deletion), then its
// mark: the use count made negative, its magnitude kept for a withdrawal.
void recordChange(RunState& state, const NameBrowser& browser, int32_t newRef) {
  const int32_t index = browser.highlight.index;
  ++state.changeCount;
  writeChange(state, state.changeCount, static_cast<uint16_t>(index), static_cast<uint16_t>(newRef));
  fetchElement(state.tableHandle, index, &workEntry);
  workEntry.useCount = -std::abs(workEntry.useCount);
  storeElement(state.tableHandle, index, &workEntry);
}

// What a text typed in the edit box (or chosen from the sound-alikes, which
// goes the same way) does to the highlighted name.
void takeNewName(RunState& state, NameBrowser& browser, const NameEntry& shown, const std::string& typed) {
  if (typed.empty()) return;

  const std::string newName = padName(typed);
  const int32_t index = browser.highlight.index;

  if (upperCase(newName) == upperCase(entryName(shown))) {
    // A new spelling of the same name. The dictionary line goes first, so a
    // failed append leaves the table as it was.
    if (appendDictionaryLine(state, trimRight(newName)) != 0) {
      showFileNotice(state, "The dictionary file could not be written:", state.files->lastError());
      return;
    }
    state.edits.spellingsAdded.push_back(trimRight(newName));
    storeName(state, index, newName);
    browser.editReport = trimRight(newName) + ": restyled and remembered";
    return;
  }

  requestNameKey(state.tableHandle, state.nameCount);
  setEntryName(workEntry, newName);
  const int32_t target = searchRange(arrayRequest, &workEntry);
  if (target < 1) {
    storeName(state, index, newName);
    rememberRename(browser, index, entryName(shown), newName);
    browser.editReport = trimRight(entryName(shown)) + " renamed to " + trimRight(newName);
    return;
  }

  fetchElement(state.tableHandle, target, &workEntry);
  if (workEntry.useCount < 0) {
    showNotice(state, "Sorry", "The replacement name is marked for", "replacement or deletion.  You cannot",
               "do this with this KINLEX version.");
    return;
  }
  // A name that already has a change record of its own would get a second
  // one, and withdrawing either would unmark it while the other stays.
  if (shown.useCount < 0) {
    showNotice(state, "Sorry", "This name is already slated for", "replacement.  Therefore, you",
               "can not change it on your part");
    return;
  }
  if (workEntry.useCount == 0) {
    // The replacement must survive the rebuild, which drops unused names.
    workEntry.useCount = 1;
    storeElement(state.tableHandle, target, &workEntry);
  }
  const std::string targetName = entryName(workEntry);
  recordChange(state, browser, target);
  browser.editReport = replacementReport(entryName(shown), targetName, shown.useCount);
}

// Deleting a name that others are to be replaced by clears their
// uses too: the user confirms with F1 first. True when the deletion goes on.
bool confirmDeletingTarget(RunState& state, NameBrowser& browser, const NameEntry& shown) {
  const Dependents others = dependentsOf(state, browser, browser.highlight.index);
  if (others.names == 0) return true;
  const std::string footer = state.noticeWindow.footer;
  state.noticeWindow.footer = "<F1> deletes, any other key keeps";
  showNotice(state, "Warning",
             "The uses of " + std::to_string(others.names) + (others.names == 1 ? " other name" : " other names") +
                 " move to this one:",
             "deleting it clears " + std::to_string(others.names + 1) + " names and " +
                 usesText(others.uses + shown.useCount) + ".",
             "<F1> deletes them, any other key keeps them.");
  state.noticeWindow.footer = footer;
  return state.noticeWindow.layout.result == kKeyF1;
}

void deleteName(RunState& state, NameBrowser& browser, const NameEntry& shown) {
  if (shown.useCount == 0) {
    showNotice(state, "Reminder", "Any name with a zero (0) count", "will be deleted from NAME2.DAT",
               "without any action on your part");
  } else if (shown.useCount < 0) {
    showNotice(state, "Sorry", "This name is already slated for", "replacement.  Therefore, you",
               "can not delete it on your part");
  } else if (!confirmDeletingTarget(state, browser, shown)) {
    browser.editReport = trimRight(entryName(shown)) + " kept: not deleted";
  } else {
    const int32_t cleared = shown.useCount + dependentsOf(state, browser, browser.highlight.index).uses;
    recordChange(state, browser, 0);
    browser.editReport = trimRight(entryName(shown)) + " will be deleted: " + usesText(cleared) + " cleared";
  }
}

enum class EditKind { kType, kDelete, kChosen };

BrowserAction editHighlighted(RunState& state, NameBrowser& browser, EditKind edit, const std::string& chosen) {
  fetchElement(state.tableHandle, browser.highlight.index, &workEntry);
  const NameEntry shown = workEntry;
  if (isRootName(shown)) {
    // The root of the name tree stays as it is.
    showNotice(state, "Sorry", "Name is a special case in the", "PAF database.  Therefore, you",
               "can not change it in anyway.");
  } else {
    drawEditDialog(state, shown);
    const ColourPair inside = state.palette.dialogColours;
    setColours(inside.foreground, inside.background);
    if (edit == EditKind::kDelete) {
      deleteName(state, browser, shown);
    } else if (edit == EditKind::kType) {
      moveCursor(kNewNameRow, kNewNameColumn);
      std::string typed;
      editLine(typed, kNameLength);
      takeNewName(state, browser, shown, typed);
    } else {
      // The chosen text stands in the box as if typed.
      moveCursor(kNewNameRow, kNewNameColumn, false);
      writeText(chosen.substr(0, kNameLength));
      takeNewName(state, browser, shown, chosen.substr(0, kNameLength));
    }
    learnNameFates(state, browser);
    // A new spelling can make the name identical to an earlier one.
    const int32_t kept = browser.fates.mergesInto[static_cast<size_t>(browser.highlight.index)];
    if (kept > 0 && !browser.editReport.empty()) {
      fetchElement(state.tableHandle, kept, &workEntry);
      const std::string noted = browser.editReport + "; merges with the " + trimRight(entryName(workEntry)) + " above";
      if (noted.size() <= static_cast<size_t>(kScreenColumns)) browser.editReport = noted;
    }
  }
  browser.savedHighlight = browser.highlight;
  browser.restoreHighlight = true;
  return BrowserAction::RedrawPage;
}

}  // namespace

BrowserAction editHighlightedName(RunState& state, NameBrowser& browser, bool deletion) {
  return editHighlighted(state, browser, deletion ? EditKind::kDelete : EditKind::kType, "");
}

BrowserAction replaceHighlightedNameBy(RunState& state, NameBrowser& browser, const std::string& text) {
  return editHighlighted(state, browser, EditKind::kChosen, text);
}

}  // namespace kinlex
