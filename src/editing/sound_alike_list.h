// The F2 window of the name browser: the names that sound or look like the
// highlighted one, each with its use count, most used first, marked ones
// shown as marked; framed and coloured as the menus are. Up/Down,
// PageUp/PageDown and Home/End move the highlight (the list scrolls when it
// is longer than the window), Enter or a click chooses, Esc closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editing/sound_alikes.h"
#include "run/run_state.h"
#include "screen/window.h"

namespace kinlex {

constexpr int kSoundAlikeRows = 15;  // names shown at once
constexpr int kSoundAlikeTop = 3;    // the window's top row

struct SoundAlikeList {
  std::vector<SoundAlike> names;
  std::vector<std::string> lines;  // by name: its text and count
  std::string title;
  std::string footer;
  WindowSpec layout;  // the menu window's frame and colours
  int width = 0;      // of a line
  int first = 0;      // the name on the window's first row (from 0)
  int current = 0;    // the highlighted name (from 0)
};

// The list of `names`, alike to the entry named `name`, their texts from
// the table; the window centred on the screen.
SoundAlikeList makeSoundAlikeList(RunState& state, const std::string& name, std::vector<SoundAlike> names);

// "Edwards             91", "Edwarts             12  marked".
std::string soundAlikeLine(const std::string& name, const SoundAlike& alike);

// Draws the window with the names from `first` and the highlight.
void drawSoundAlikeList(const SoundAlikeList& list);

// The name shown on a cell of the screen (from 0), or -1 off the names.
int soundAlikeAtCell(const SoundAlikeList& list, int row, int column);

// Moves the highlight (and the names shown) by a moving key; false for any
// other key.
bool moveInSoundAlikeList(SoundAlikeList& list, int key);

// Shows the list and reads keys until a name is chosen (its entry) or Esc
// (0).
int32_t chooseSoundAlike(SoundAlikeList& list);

}  // namespace kinlex
