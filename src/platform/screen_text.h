// The screen buffer as UTF-8 text with colour escapes, for printing on the
// normal terminal screen when the program ends, so the last screen stays
// readable after the full-screen display is given back.
#pragma once

#include <string>

#include "platform/screen_buffer.h"

namespace kinlex {

// How many colours the terminal shows: none (plain text), 8 (bright
// foregrounds as bold) or 16.
enum class ColourDepth { kNone, kEight, kSixteen };

// The 25 rows, each ended by a reset of the colours and a new line. Blank
// cells on black at the end of a row are left out.
std::string screenAsText(const ScreenBuffer& screen, ColourDepth depth);

// The select-graphic-rendition sequence that sets the colours of an
// attribute byte ("\e[0;93;41m"); empty for ColourDepth::kNone.
std::string colourSequence(uint8_t attribute, ColourDepth depth);

}  // namespace kinlex
