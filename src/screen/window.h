// Framed windows and menus: a message that stays on the screen, a notice
// that waits for a key, a menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinlex {

// How a window runs once drawn; a value outside these runs as a message.
enum class WindowKind : int16_t {
  message = 0,  // stays on the screen, the call returns at once
  notice = 1,   // waits for a key
  menu = 2,     // lets the user choose one of its lines
};

// The frame's lines; a value outside these is an error of the description.
enum class EdgeType : int16_t {
  blanks = 0,
  single = 1,
  doubled = 2,
};

// The description of a window, a record of 16-bit fields.
struct WindowSpec {
  WindowKind kind = WindowKind::message;
  EdgeType edgeType = EdgeType::blanks;
  int16_t top = 1;
  int16_t left = 1;
  int16_t frameFore = 0, frameBack = 0;
  int16_t textFore = 0, textBack = 0;
  int16_t selectFore = 0, selectBack = 0;
  int16_t titleFore = 0, titleBack = 0;
  int16_t footerFore = 0, footerBack = 0;
  int16_t result = 0;  // menu: start item in, chosen item or -1 out; notice: key code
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
