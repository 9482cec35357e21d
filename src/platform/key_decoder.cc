#include "platform/key_decoder.h"

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/mouse_event.h"

namespace kinlex {
namespace {

constexpr char kEsc = 0x1B;
// An escape sequence longer than this is garbage: its bytes are dropped
// without waiting for its end.
constexpr size_t kMaxSequence = 32;

// The result of decoding the key at the start of the waiting bytes.
struct Step {
  size_t used = 0;  // 0: the bytes may be the start of a longer sequence
  std::optional<DecodedKey> key;
  bool overlong = false;  // an escape sequence cut off at kMaxSequence
};

Step key(size_t used, int code) { return Step{used, DecodedKey{code, false}, false}; }
Step refused(size_t used) { return Step{used, DecodedKey{0, true}, false}; }
Step swallowed(size_t used) { return Step{used, std::nullopt, false}; }
Step needMore() { return Step{}; }

bool isParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Keys without a character. Shift leaves their scan code unchanged; Ctrl
// and Alt give the enhanced keyboard's codes.
enum class Special { kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete };

struct SpecialCodes {
  int plain, ctrl, alt;
};

constexpr SpecialCodes kSpecialCodes[] = {
    {kKeyHome, 0x7700, 0x9700},     {kKeyUp, 0x8D00, 0x9800},      {kKeyPageUp, 0x8400, 0x9900},
    {kKeyLeft, kKeyCtrlLeft, 0x9B00}, {kKeyRight, kKeyCtrlRight, 0x9D00}, {kKeyEnd, 0x7500, 0x9F00},
    {kKeyDown, 0x9100, 0xA000},     {kKeyPageDown, 0x7600, 0xA100}, {kKeyInsert, 0x9200, 0xA200},
    {kKeyDelete, 0x9300, 0xA300},
};

// Modifiers as the terminal sends them: parameter 1 + bits (1 Shift, 2 Alt,
// 4 Ctrl, 8 Meta). The PC reports one of them, Alt before Ctrl before
// Shift, as its keyboard BIOS does.
enum class Modifier { kNone, kShift, kCtrl, kAlt };

std::optional<Modifier> modifierOf(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  int bits = parameter - 1;
  if (bits & (2 | 8)) return Modifier::kAlt;
  if (bits & 4) return Modifier::kCtrl;
  if (bits & 1) return Modifier::kShift;
  return Modifier::kNone;
}

int specialCode(Special special, Modifier modifier) {
  const SpecialCodes& codes = kSpecialCodes[static_cast<int>(special)];
  switch (modifier) {
    case Modifier::kCtrl: return codes.ctrl;
    case Modifier::kAlt: return codes.alt;
    default: return codes.plain;
  }
}

// F1-F10 have one block of scan codes per modifier, F11 and F12 another.
int functionKeyCode(int number, Modifier modifier) {
  int m = static_cast<int>(modifier);  // none, shift, ctrl, alt
  static constexpr int kF1ToF10[4] = {kKeyF1, kKeyShiftF1, 0x5E00, 0x6800};
  if (number <= 10) return kF1ToF10[m] + ((number - 1) << 8);
  return (0x85 + 2 * m + (number - 11)) << 8;
}

// Alt with a letter: the letter key's scan code.
constexpr uint8_t kAltLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with another key that sends a character; 0 when the PC has no code.
// The keys that end in a letter, alike in "ESC [ 1 ; m X" and "ESC O X":
// the cursor keys, Home, End and F1-F4.
int letterKey(uint8_t final, Modifier modifier) {
  switch (final) {
    case 'A': return specialCode(Special::kUp, modifier);
    case 'B': return specialCode(Special::kDown, modifier);
    case 'C': return specialCode(Special::kRight, modifier);
    case 'D': return specialCode(Special::kLeft, modifier);
    case 'H': return specialCode(Special::kHome, modifier);
    case 'F': return specialCode(Special::kEnd, modifier);
    case 'P': case 'Q': case 'R': case 'S': return functionKeyCode(final - 'P' + 1, modifier);
    default: return 0;
  }
}

int altCode(uint8_t b) {
  if (b >= 'a' && b <= 'z') return kAltLetters[b - 'a'] << 8;
  if (b >= 'A' && b <= 'Z') return kAltLetters[b - 'A'] << 8;
  if (b >= '1' && b <= '9') return (0x78 + b - '1') << 8;
  switch (b) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case '[': return 0x1A00;
    case ']': return 0x1B00;
    case ';': return 0x2700;
    case '\'': return 0x2800;
    case '`': return 0x2900;
    case '\\': return 0x2B00;
    case ',': return 0x3300;
    case '.': return 0x3400;
    case '/': return 0x3500;
    case 0x7F:
    case 8: return 0x0E00;   // Alt-Backspace
    case 9: return 0xA500;   // Alt-Tab
    case 13: return 0x1C00;  // Alt-Enter
    default: return 0;
  }
}

// The numbers of a parameter string "1;5"; nothing for a private or
// sub-parameter form, which no key of ours sends.
std::optional<std::vector<int>> parseParameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = -1;  // -1: empty field
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (ch - '0');
      if (value > 9999) return std::nullopt;
    } else if (ch == ';') {
      numbers.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value < 0 ? 1 : value);
  return numbers;
}

// The code of a mouse report: button bits as xterm sends them (0 left,
// 1 middle, 2 right, 3 a release in the old form; 32 motion; 64 the wheel,
// 0 up and 1 down), the cell from 1,1. Presses of the left button and
// turns of the wheel over the screen count; releases, motion, the other
// buttons and cells off the screen give 0, and the report is swallowed.
int mouseReportCode(int button, int column, int row, bool release) {
  if (release || (button & 32) || (button & 128)) return 0;
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return 0;
  const int low = button & 3;
  if (button & 64) {
    if (low == 0) return mouseCode(MouseAction::kWheelUp, row, column);
    if (low == 1) return mouseCode(MouseAction::kWheelDown, row, column);
    return 0;
  }
  return low == 0 ? mouseCode(MouseAction::kClick, row, column) : 0;
}

// "ESC [ < button ; column ; row M" (press) or "... m" (release): the
// extended form, which any terminal that knows it sends when asked.
int sgrMouseCode(std::string_view parameters, uint8_t final) {
  if (final != 'M' && final != 'm') return 0;
  auto numbers = parseParameters(parameters.substr(1));
  if (!numbers || numbers->size() != 3) return 0;
  return mouseReportCode((*numbers)[0], (*numbers)[1], (*numbers)[2], final == 'm');
}

// The key of a complete "ESC [ parameters final" sequence, or 0.
int csiKey(std::string_view parameters, std::string_view intermediates, uint8_t final) {
  if (!intermediates.empty()) return 0;
  if (!parameters.empty() && parameters[0] == '<') return sgrMouseCode(parameters, final);
  auto numbers = parseParameters(parameters);
  // "ESC [ button+32 ; column ; row M": the decimal form of the old report.
  if (numbers && numbers->size() == 3 && final == 'M')
    return mouseReportCode((*numbers)[0] - 32, (*numbers)[1], (*numbers)[2], false);
  if (!numbers || numbers->size() > 2) return 0;
  int first = numbers->empty() ? 1 : (*numbers)[0];
  auto modifier = modifierOf(numbers->size() == 2 ? (*numbers)[1] : 1);
  if (!modifier) return 0;

  if (final == '~') {
    switch (first) {
      case 1: case 7: return specialCode(Special::kHome, *modifier);
      case 2: return specialCode(Special::kInsert, *modifier);
      case 3: return specialCode(Special::kDelete, *modifier);
      case 4: case 8: return specialCode(Special::kEnd, *modifier);
      case 5: return specialCode(Special::kPageUp, *modifier);
      case 6: return specialCode(Special::kPageDown, *modifier);
      case 11: case 12: case 13: case 14: case 15: return functionKeyCode(first - 10, *modifier);
      case 17: case 18: case 19: case 20: case 21: return functionKeyCode(first - 11, *modifier);
      case 23: case 24: return functionKeyCode(first - 12, *modifier);
      default: return 0;
    }
  }
  if (first != 1) return 0;
  if (final == 'Z') return 0x0F00;  // Shift-Tab
  return letterKey(final, *modifier);
}

// The key of "ESC O final" (cursor and keypad keys in application mode,
// F1-F4), with an optional modifier digit as older terminals send it.
int ss3Key(std::string_view parameters, uint8_t final) {
  auto numbers = parseParameters(parameters);
  if (!numbers || numbers->size() > 1) return 0;
  auto modifier = modifierOf(numbers->empty() ? 1 : (*numbers)[0]);
  if (!modifier) return 0;
  switch (final) {
    case 'M': return kKeyEnter;  // keypad Enter
    case 'X': return '=';
    default:
      if (final >= 'j' && final <= 'y') return "*+,-./0123456789"[final - 'j'];
      return letterKey(final, *modifier);
  }
}

Step decodeCsi(std::string_view bytes, bool complete) {
  size_t n = bytes.size();
  if (n == 2) return complete ? key(2, altCode('[')) : needMore();
  // The old mouse report: ESC [ M and three bytes, each 32 more than the
  // button bits, the column and the row.
  if (bytes[2] == 'M') {
    if (n < 6) return complete ? swallowed(n) : needMore();
    const int button = static_cast<uint8_t>(bytes[3]) - 32;
    const int column = static_cast<uint8_t>(bytes[4]) - 32;
    const int row = static_cast<uint8_t>(bytes[5]) - 32;
    const int code = mouseReportCode(button, column, row, (button & 3) == 3 && !(button & 64));
    return code ? key(6, code) : swallowed(6);
  }
  // The Linux console's F1-F5: ESC [ [ A .. E.
  if (bytes[2] == '[') {
    if (n == 3) return complete ? swallowed(3) : needMore();
    uint8_t b = bytes[3];
    if (b >= 'A' && b <= 'E') return key(4, functionKeyCode(b - 'A' + 1, Modifier::kNone));
    return swallowed(isFinal(b) ? 4 : 3);
  }
  size_t i = 2;
  while (i < n && i < kMaxSequence && isParameter(bytes[i])) ++i;
  size_t parametersEnd = i;
  while (i < n && i < kMaxSequence && isIntermediate(bytes[i])) ++i;
  if (i == kMaxSequence) return Step{i, std::nullopt, true};
  if (i == n) return complete ? swallowed(n) : needMore();
  uint8_t final = bytes[i];
  if (!isFinal(final)) return i == 2 ? key(2, altCode('[')) : swallowed(i);  // broken off: drop it
  int code = csiKey(bytes.substr(2, parametersEnd - 2), bytes.substr(parametersEnd, i - parametersEnd), final);
  return code ? key(i + 1, code) : swallowed(i + 1);
}

Step decodeSs3(std::string_view bytes, bool complete) {
  size_t n = bytes.size();
  size_t i = 2;
  while (i < n && i < kMaxSequence && isParameter(bytes[i])) ++i;
  if (i == kMaxSequence) return Step{i, std::nullopt, true};
  if (i == n) {
    if (!complete) return needMore();
    return n == 2 ? key(2, altCode('O')) : swallowed(n);
  }
  uint8_t final = bytes[i];
  if (!isFinal(final)) return i == 2 ? key(2, altCode('O')) : swallowed(i);
  int code = ss3Key(bytes.substr(2, i - 2), final);
  return code ? key(i + 1, code) : swallowed(i + 1);
}

Step decodeEscape(std::string_view bytes, bool complete) {
  if (bytes.size() == 1) return complete ? key(1, kKeyEsc) : needMore();
  uint8_t next = bytes[1];
  if (next == '[') return decodeCsi(bytes, complete);
  if (next == 'O') return decodeSs3(bytes, complete);
  if (int code = altCode(next)) return key(2, code);
  return key(1, kKeyEsc);  // Esc on its own; what follows is a key of its own
}

// One UTF-8 character: its PC byte, or refused. Malformed input is refused
// as far as it went.
Step decodeUtf8(std::string_view bytes, bool complete) {
  uint8_t lead = bytes[0];
  size_t length;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return refused(1);
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) return complete ? refused(k) : needMore();
    uint8_t b = bytes[k];
    uint8_t low = 0x80, high = 0xBF;
    if (k == 1) {  // no overlong forms, surrogates or code points past U+10FFFF
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (b < low || b > high) return refused(k);
    code = (code << 6) | (b & 0x3F);
  }
  int byte = unicodeToCp437(code);
  // A glyph of a control byte (1-31) would act as a control key: refused.
  if (byte < 0x7F) return refused(length);
  return key(length, byte);
}

Step decodeOne(std::string_view bytes, bool complete) {
  uint8_t b = bytes[0];
  if (b == kEsc) return decodeEscape(bytes, complete);
  if (b >= 0x80) return decodeUtf8(bytes, complete);
  switch (b) {
    case 0: return swallowed(1);  // Ctrl-Space: no key of the PC
    case 0x7F:
    case 8: return key(1, kKeyBackspace);
    case 10:
    case 13: return key(1, kKeyEnter);
    default: return key(1, b);
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  decode(false);
}

void KeyDecoder::discard() {
  pending_.clear();
  keys_.clear();
  skippingLongSequence_ = false;
}

void KeyDecoder::flushPending() {
  decode(true);
  skippingLongSequence_ = false;  // the pause ended it; the next byte is a new key
}

std::optional<DecodedKey> KeyDecoder::nextKey() {
  if (keys_.empty()) return std::nullopt;
  DecodedKey k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::decode(bool complete) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    if (skippingLongSequence_) {
      uint8_t b = pending_[pos];
      if (isParameter(b) || isIntermediate(b)) {
        ++pos;
        continue;
      }
      skippingLongSequence_ = false;
      if (isFinal(b)) ++pos;
      continue;
    }
    Step step = decodeOne(std::string_view(pending_).substr(pos), complete);
    if (step.used == 0) break;  // only when not complete
    pos += step.used;
    if (step.key) keys_.push_back(*step.key);
    if (step.overlong) skippingLongSequence_ = true;
  }
  pending_.erase(0, pos);
}

}  // namespace kinlex
