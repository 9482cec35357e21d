// Framed windows and menus: a message that stays on the screen (kind 0), a
// notice that waits for a key (kind 1), a menu (kind 2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinlex {

struct WindowSpec {
  int16_t kind = 0;      // 0 message, 1 notice, 2 menu; others drawn like 0
  int16_t edgeType = 0;  // 0 blanks, 1 single line, 2 double line
  int16_t top = 1;
  int16_t left = 1;
  int16_t frameFore = 0, frameBack = 0;
  int16_t textFore = 0, textBack = 0;
  int16_t selectFore = 0, selectBack = 0;
  int16_t titleFore = 0, titleBack = 0;
  int16_t footerFore = 0, footerBack = 0;
  int16_t result = 0;  // kind 2: start item in, chosen item or -1 out; kind 1: key code
};

// A window's layout with its texts; lines are numbered from 1 (lines[0] is
// line 1).
struct StandardWindow {
  WindowSpec layout;
  std::vector<std::string> lines;
  std::string title;
  std::string footer;
};

// Draws the window and runs it by its kind. An error in the description
// ends the program with a line starting "Error: Windows - ".
void showWindow(WindowSpec& layout, const std::vector<std::string>& lines, const std::string& title,
                const std::string& footer);
inline void showWindow(StandardWindow& w) { showWindow(w.layout, w.lines, w.title, w.footer); }

// The item (1..itemCount) of a window drawn by showWindow with lines
// `width` wide whose line holds the screen cell, inside the frame; 0 for a
// cell elsewhere. A menu chooses the item a click lands on.
int menuItemAt(const WindowSpec& layout, int itemCount, int width, int row, int column);

}  // namespace kinlex
