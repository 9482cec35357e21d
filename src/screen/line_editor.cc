/*
 * Edits one line on the screen in a loop that rewrites the whole text, places the cursor, reads
 * one key and applies it to the text and the offset. Nothing wipes the cells after the text, so
 * deletions fill up with blanks instead of shortening it; the blanks are trimmed on Enter. The
 * offset may stand one place past the last character, which is where the next typed one is added.
 */
#include "screen/line_editor.h"

#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/trim_right.h"
#include "screen/key_input.h"

namespace kinlex {
namespace {

// Cursor shapes in scan lines: a thin underline when inserting, a tall block
// when overwriting.
constexpr int kInsertFirstLine = 6;
constexpr int kOverwriteFirstLine = 1;
constexpr int kLastLine = 7;

// Ctrl-Left treats the place after the last character as a non-blank.
bool blankAt(const std::string& text, int offset) {
  return offset < static_cast<int>(text.size()) && text[offset] == ' ';
}

int nextWord(const std::string& text, int offset) {
  int last = static_cast<int>(text.size()) - 1;
  // Also covers an empty text, where last is -1, and the place after the last character. The move
  // never goes beyond the last character.
  if (offset >= last) return offset;
  while (offset < last && text[offset] != ' ') ++offset;
  while (offset < last && text[offset] == ' ') ++offset;
  return offset;
}

// Goes to the start of the word before the current one: back to a blank, over the blanks, back
// through that word. In "ab cd ef" offset 7 passes 5, 4 and 2 and ends at 3, the c of "cd".
int previousWord(const std::string& text, int offset) {
  while (offset != 0 && !blankAt(text, offset)) --offset;
  while (offset != 0 && blankAt(text, offset)) --offset;
  while (offset != 0 && !blankAt(text, offset)) --offset;
  // The last pass stopped on the blank before the word; at 0 there is no such blank to step over.
  if (offset != 0) ++offset;
  return offset;
}

// In insert mode a full line loses its last character: with maxLength 4, typing x at offset 1 of
// "abcd" gives "axbc". At offset maxLength the typed character itself is cut off again, so the
// text stays as it was and the key beeps.
void typeCharacter(std::string& text, int& offset, bool insertMode, int maxLength, char c) {
  size_t limit = static_cast<size_t>(maxLength);
  if (insertMode) {
    text.insert(static_cast<size_t>(offset), 1, c);
    if (text.size() > limit) text.resize(limit);
  } else if (offset < static_cast<int>(text.size())) {
    text[offset] = c;
  } else if (text.size() < limit) {
    text.push_back(c);
  }
  if (offset < maxLength) {
    ++offset;
  } else {
    beep();
  }
}

}  // namespace

void beep() { tone(999, 55); }

void editLine(std::string& text, int maxLength) {
  const int fieldRow = cursorRow();
  const int fieldColumn = cursorColumn();
  int offset = 0;
  bool insertMode = true;

  for (;;) {
    moveCursor(fieldRow, fieldColumn, false);
    writeText(text);
    moveCursor(fieldRow, fieldColumn + offset, true, insertMode ? kInsertFirstLine : kOverwriteFirstLine,
               kLastLine);

    int length = static_cast<int>(text.size());
    int key = readKey();
    switch (key) {
      case kKeyInsert:
        insertMode = !insertMode;
        break;
      case kKeyBackspace:
        // The length stays: a blank is appended so that the old last
        // character is wiped from the screen on the next write.
        if (offset > 0) {
          text.erase(static_cast<size_t>(offset - 1), 1);
          text.push_back(' ');
          --offset;
        }
        break;
      case kKeyDelete:
        if (offset < length) {
          text.erase(static_cast<size_t>(offset), 1);
          // Keeps the length, as for backspace, so the write covers the old last character.
          text.push_back(' ');
        }
        break;
      case kKeyLeft:
        if (offset > 0) --offset;
        break;
      case kKeyRight:
        // Stops on the last character; only typing moves the cursor past it.
        if (offset < length - 1) ++offset;
        break;
      case kKeyHome:
        offset = 0;
        break;
      case kKeyEnd:
        offset = length > 0 ? length - 1 : 0;
        break;
      case kKeyCtrlRight:
        offset = nextWord(text, offset);
        break;
      case kKeyCtrlLeft:
        offset = previousWord(text, offset);
        break;
      case kKeyEnter:
        text = trimRight(text);
        return;
      default:
        // Codes 128 to 255 count as characters too; other codes without a case above only beep.
        if (key >= 32 && key <= 255) {
          typeCharacter(text, offset, insertMode, maxLength, static_cast<char>(key));
        } else {
          beep();
        }
        break;
    }
  }
}

}  // namespace kinlex
