/*
 * Draws a full page of names or repaints just two cells after a highlight move. A full draw also
 * sets the highlight and lastShown, which the key, mouse and find code then use to place entries
 * on the page. Both ways read entries afresh from the table, so an edit shows at the next paint.
 */
#include "editing/entry_cell.h"
#include "editing/name_browser.h"
#include "editing/name_status.h"
#include "platform/console.h"

namespace kinlex {
namespace {

// Overwrites the shared workEntry, so an entry needed after a repaint must be copied first.
void paintCell(RunState& state, const BrowserCell& cell, ColourPair colours) {
  setColours(colours.foreground, colours.background);
  moveCursor(cell.row, cell.column, false);
  fetchElement(state.tableHandle, cell.index, &workEntry);
  drawEntryCell(workEntry);
}

void drawHelpLines(const RunState& state) {
  const ColourPair list = state.palette.listColours;
  setColours(list.foreground, list.background);
  moveCursor(22, 5, false);
  writeText(std::string("Use <PageUp>, <PageDown> to view names, ") + '\x18' + ' ' + '\x19' + ' ' + '\x1A' + ' ' +
            '\x1B' + " to high light names,");
  moveCursor(23, 1, false);
  writeText("<Esc> to proceed, <Ctrl-F10> to delete the name, <Alt-F5> to quit the program,");
  moveCursor(24, 8, false);
  writeText("and <Home> and <End> to go to the beginning and end of names.");
}

}  // namespace

void drawNamePage(RunState& state, NameBrowser& browser) {
  const ColourPair list = state.palette.listColours;
  setColours(list.foreground, list.background);
  clearScreen();

  int row = 1;
  int column = 1;
  for (int32_t index = browser.pageFirst; index <= state.nameCount; ++index) {
    moveCursor(row, column, false);
    fetchElement(state.tableHandle, index, &workEntry);
    drawEntryCell(workEntry);
    if (row == 1 && column == 1) {
      browser.pageFirst = index;
      browser.highlight = {row, column, index};
      // The top-left cell is the default; a highlight saved by an edit or a find replaces it for
      // this one draw.
      if (browser.restoreHighlight) {
        browser.highlight = browser.savedHighlight;
        browser.restoreHighlight = false;
      }
    }
    // With pageFirst 81 and 100 names, this ends at 100 after one column of 20.
    browser.lastShown = index;
    if (++row > kPageRows) {
      row = 1;
      column += kCellColumnStep;
      if (column > kLastCellColumn) break;
    }
  }

  // Painted over the list once the loop has settled the highlight.
  paintCell(state, browser.highlight, state.palette.highlightColours);
  drawHelpLines(state);
  drawNameStatus(state, browser);
}

void redrawHighlight(RunState& state, const NameBrowser& browser) {
  // The old cell goes first: when a move was impossible both cells are the same, and it must end
  // up highlighted.
  paintCell(state, browser.previousHighlight, state.palette.listColours);
  paintCell(state, browser.highlight, state.palette.highlightColours);
}

}  // namespace kinlex
