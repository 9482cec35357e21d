/*
 * Feeds the decoder the bytes a terminal sends and compares the keys that come out with the PC key
 * codes expected. A decoder is used in the order feed(), flushPending() when no more bytes are
 * coming, then nextKey() until it gives nothing. One table of sequences is run twice, fed whole
 * and cut in two at every position. The other tests cover what waits for a flush, what discard()
 * drops, random input, and the packing of mouse events into codes.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/mouse_event.h"

namespace kinlex {
namespace {

constexpr int kRefused = -1;  // stands for a refused character in the tables

// Every key the decoder gives for the bytes, fed at once and then flushed.
std::vector<int> decodeAll(KeyDecoder& decoder) {
  // Takes out what is already decoded and does not flush, so a caller that wants a waiting Esc or
  // a cut-off character has to flush first.
  std::vector<int> codes;
  while (auto key = decoder.nextKey()) codes.push_back(key->refused ? kRefused : key->code);
  return codes;
}

// Uses a new decoder each time, so nothing carries over between cases. Without the flush, a lone
// Esc at the end would stay pending and be missing from the result.
std::vector<int> decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.flushPending();
  return decodeAll(decoder);
}

// The bytes are a std::string because one case contains a NUL. An empty list of codes means the
// input is swallowed without giving a key.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

// The number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. So 7 is Ctrl with Alt and
// gives the Alt code, and 6 is Ctrl with Shift and gives the Ctrl code: Alt goes before Ctrl, and
// Ctrl before Shift. Characters give their byte in the PC character set, so é is 130, while
// function keys have a zero low byte.
const std::vector<Case>& keyCases() {
  // In the old mouse form "\033[M *%" the three bytes are 32, 42 and 37; less 32 each they are
  // button 0, column 10 and row 5. The decimal form adds 32 to the button alone, so 97;10;5 is
  // button 65, the wheel down, at the same cell. Reports give the column first, whereas mouseCode
  // takes the row first.
  static const std::vector<Case> cases = {
      {"F1 ss3", "\033OP", {kKeyF1}},
      {"F4 ss3", "\033OS", {0x3E00}},
      {"F1 vt220", "\033[11~", {kKeyF1}},
      {"F1 linux console", "\033[[A", {kKeyF1}},
      {"F5", "\033[15~", {0x3F00}},
      {"F6", "\033[17~", {0x4000}},
      {"F10", "\033[21~", {0x4400}},
      {"F11", "\033[23~", {0x8500}},
      {"F12", "\033[24~", {0x8600}},
      {"Shift-F1", "\033[1;2P", {kKeyShiftF1}},
      {"Shift-F10", "\033[21;2~", {0x5D00}},
      {"Ctrl-F1", "\033[1;5P", {0x5E00}},
      {"Ctrl-F10", "\033[21;5~", {kKeyCtrlF10}},
      {"Alt-F1", "\033[1;3P", {0x6800}},
      {"Alt-F5", "\033[15;3~", {kKeyAltF5}},
      {"Ctrl-Alt-F5 is Alt-F5", "\033[15;7~", {kKeyAltF5}},
      {"Ctrl-Shift-F10 is Ctrl-F10", "\033[21;6~", {kKeyCtrlF10}},
      {"Shift-F11", "\033[23;2~", {0x8700}},
      {"Ctrl-F12", "\033[24;5~", {0x8A00}},
      {"Alt-F12", "\033[24;3~", {0x8C00}},
      {"Up csi", "\033[A", {kKeyUp}},
      {"Down csi", "\033[B", {kKeyDown}},
      {"Right ss3", "\033OC", {kKeyRight}},
      {"Left ss3", "\033OD", {kKeyLeft}},
      {"Shift-Up is Up", "\033[1;2A", {kKeyUp}},
      {"Ctrl-Left", "\033[1;5D", {kKeyCtrlLeft}},
      {"Ctrl-Right", "\033[1;5C", {kKeyCtrlRight}},
      {"Ctrl-Home", "\033[1;5H", {0x7700}},
      {"Ctrl-PgUp", "\033[5;5~", {0x8400}},
      {"Alt-Up", "\033[1;3A", {0x9800}},
      {"Home 1~", "\033[1~", {kKeyHome}},
      {"Home 7~", "\033[7~", {kKeyHome}},
      {"Home H", "\033[H", {kKeyHome}},
      {"Home OH", "\033OH", {kKeyHome}},
      {"End 4~", "\033[4~", {kKeyEnd}},
      {"End 8~", "\033[8~", {kKeyEnd}},
      {"End F", "\033[F", {kKeyEnd}},
      {"End OF", "\033OF", {kKeyEnd}},
      {"PgUp", "\033[5~", {kKeyPageUp}},
      {"PgDn", "\033[6~", {kKeyPageDown}},
      {"Ins", "\033[2~", {kKeyInsert}},
      {"Del", "\033[3~", {kKeyDelete}},
      {"Shift-Tab", "\033[Z", {0x0F00}},
      {"keypad Enter", "\033OM", {kKeyEnter}},
      {"Backspace DEL", "\x7f", {kKeyBackspace}},
      {"Backspace BS", "\x08", {kKeyBackspace}},
      {"Enter CR", "\r", {kKeyEnter}},
      {"Enter LF", "\n", {kKeyEnter}},
      {"Tab", "\t", {kKeyTab}},
      {"Ctrl-C is a key in raw mode", "\x03", {3}},
      {"letters", "aZ9 ", {'a', 'Z', '9', ' '}},
      {"Alt-a", "\033a", {0x1E00}},
      {"Alt-X upper case", "\033X", {0x2D00}},
      {"Alt-O alone", "\033O", {0x1800}},
      {"Alt-[ alone", "\033[", {0x1A00}},
      {"Alt-[ then Esc", "\033[\033", {0x1A00, kKeyEsc}},
      {"Alt-1", "\0331", {0x7800}},
      {"Alt-0", "\0330", {0x8100}},
      {"Alt-Backspace", "\033\x7f", {0x0E00}},
      {"lone Esc", "\033", {kKeyEsc}},
      {"Esc Esc", "\033\033", {kKeyEsc, kKeyEsc}},
      {"Esc then Up", "\033\033[A", {kKeyEsc, kKeyUp}},
      {"Esc then Ctrl-A", "\033\x01", {kKeyEsc, 1}},
      {"e acute", "\xC3\xA9", {130}},
      {"u umlaut capital", "\xC3\x9C", {154}},
      {"no-break space", "\xC2\xA0", {255}},
      {"house glyph", "\xE2\x8C\x82", {127}},
      {"full block", "\xE2\x96\x88", {219}},
      {"CJK refused", "\xE4\xB8\xAD", {kRefused}},
      {"euro refused", "\xE2\x82\xAC", {kRefused}},
      {"emoji refused", "\xF0\x9F\x98\x80", {kRefused}},
      {"glyph of a control byte refused", "\xE2\x99\xAA", {kRefused}},
      {"mixed text", "M\xC3\xBCller", {'M', 129, 'l', 'l', 'e', 'r'}},
      {"stray continuation byte", "\xA9x", {kRefused, 'x'}},
      {"overlong form", "\xC0\x80", {kRefused, kRefused}},
      {"surrogate", "\xED\xA0\x80", {kRefused, kRefused, kRefused}},
      {"cut-off character", "\xE2\x98", {kRefused}},
      {"broken character then key", "\xC3" "a", {kRefused, 'a'}},
      {"NUL is no key", std::string("\0a", 2), {'a'}},
      {"unknown tilde key", "\033[99~x", {'x'}},
      {"unknown csi final", "\033[1;5Xy", {'y'}},
      {"device attributes report", "\033[?1;2c", {}},
      // Mouse reports: the extended form, the old one (bytes 32 above the
      // values) and its decimal form.
      {"click extended", "\033[<0;10;5M", {mouseCode(MouseAction::kClick, 5, 10)}},
      {"release extended", "\033[<0;10;5m", {}},
      {"click bottom right extended", "\033[<0;80;25M", {mouseCode(MouseAction::kClick, 25, 80)}},
      {"click with Shift or Ctrl extended", "\033[<4;1;1M\033[<16;2;1M",
       {mouseCode(MouseAction::kClick, 1, 1), mouseCode(MouseAction::kClick, 1, 2)}},
      {"wheel up extended", "\033[<64;3;4M", {mouseCode(MouseAction::kWheelUp, 4, 3)}},
      {"wheel down extended", "\033[<65;3;4M", {mouseCode(MouseAction::kWheelDown, 4, 3)}},
      {"wheel sideways extended", "\033[<66;3;4M\033[<67;3;4M", {}},
      {"middle and right buttons extended", "\033[<1;3;4M\033[<2;3;4M", {}},
      {"drag extended", "\033[<32;3;4M", {}},
      {"motion without button extended", "\033[<35;3;4M", {}},
      {"extra buttons extended", "\033[<128;3;4M", {}},
      {"off the screen extended", "\033[<0;81;5M\033[<0;5;26M\033[<0;0;5M", {}},
      {"short extended report", "\033[<0;5M", {}},
      {"extended then a key", "\033[<0;10;5Mx", {mouseCode(MouseAction::kClick, 5, 10), 'x'}},
      {"click old form", "\033[M *%", {mouseCode(MouseAction::kClick, 5, 10)}},
      {"release old form", "\033[M#*%", {}},
      {"wheel up old form", "\033[M`#$", {mouseCode(MouseAction::kWheelUp, 4, 3)}},
      {"wheel down old form", "\033[Ma#$", {mouseCode(MouseAction::kWheelDown, 4, 3)}},
      {"right button old form", "\033[M\"#$", {}},
      {"bottom right old form", "\033[M p9", {mouseCode(MouseAction::kClick, 25, 80)}},
      {"off the screen old form", "\033[M q%", {}},
      {"old form then a key", "\033[M *%\r", {mouseCode(MouseAction::kClick, 5, 10), kKeyEnter}},
      {"cut-off old form", "\033[M *", {}},
      {"click decimal form", "\033[32;10;5M", {mouseCode(MouseAction::kClick, 5, 10)}},
      {"wheel decimal form", "\033[97;10;5M", {mouseCode(MouseAction::kWheelDown, 5, 10)}},
      {"modifyOtherKeys", "\033[27;5;9~", {}},
      {"bad modifier", "\033[1;99P", {}},
      {"huge number", "\033[123456789~", {}},
      {"csi broken by a control byte", "\033[1;\x01", {1}},
      {"unknown ss3", "\033Oz", {}},
      {"endless csi then a key", "\033[" + std::string(100, '1') + "~q", {'q'}},
  };
  return cases;
}

TEST(KeyDecoderTest, SequencesGiveTheirKeyCodes) {
  // For broken UTF-8 the table fixes how many refusals come out: one for a cut-off character such
  // as E2 98, but one per byte for the overlong C0 80 and the surrogate ED A0 80. A key that
  // interrupts a character is kept, so C3 followed by "a" gives a refusal and then 'a'.
  for (const Case& c : keyCases()) EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoderTest, SequencesSplitAcrossTwoReadsGiveTheSameKeys) {
  for (const Case& c : keyCases()) {
    // Runs from 1 to one less than the size, so both parts have at least one byte and one-byte
    // cases are passed over. The emoji, with 4 bytes, is cut at 1, 2 and 3.
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      KeyDecoder decoder;
      decoder.feed(std::string_view(c.bytes).substr(0, split));
      // There must be no flush between the two parts: it would end the sequence, and "\033" cut
      // from "[A" would come out as Esc followed by two characters.
      decoder.feed(std::string_view(c.bytes).substr(split));
      decoder.flushPending();
      EXPECT_EQ(decodeAll(decoder), c.codes) << c.name << " split at " << split;
    }
  }
}

TEST(KeyDecoderTest, CompleteSequencesNeedNoFlush) {
  for (const char* bytes : {"\033OP", "\033[21;5~", "\033[1;5D", "\033[A", "\033a", "\xC3\xA9", "\x7f"}) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    // The last byte of each of these already settles the key, so it must be ready without the
    // caller having to decide that the input has paused.
    EXPECT_FALSE(decoder.hasPending()) << bytes;
    EXPECT_TRUE(decoder.nextKey().has_value()) << bytes;
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheFlush) {
  KeyDecoder decoder;
  decoder.feed("\033");
  // Esc is also the first byte of every escape sequence, so the decoder holds it until more bytes
  // or a flush decide which it is.
  EXPECT_TRUE(decoder.hasPending());
  EXPECT_FALSE(decoder.nextKey().has_value());
  decoder.flushPending();
  EXPECT_FALSE(decoder.hasPending());
  EXPECT_EQ(decoder.nextKey(), (DecodedKey{kKeyEsc, false}));
  EXPECT_FALSE(decoder.nextKey().has_value());
}

TEST(KeyDecoderTest, KeysTypedAheadComeOutInOrder) {
  // The closing "\033" appears as Esc because decode() flushes; the keys before it are complete
  // without that.
  EXPECT_EQ(decode("\033OPab\033[B\r\033[21;5~\033"),
            (std::vector<int>{kKeyF1, 'a', 'b', kKeyDown, kKeyEnter, kKeyCtrlF10, kKeyEsc}));
}

TEST(KeyDecoderTest, APauseEndsAnOverlongSequence) {
  KeyDecoder decoder;
  decoder.feed("\033[" + std::string(40, '1'));
  // The flush must drop the unfinished sequence and its state. Otherwise the "a" fed next would be
  // taken as the sequence's final byte and vanish.
  decoder.flushPending();
  decoder.feed("a");
  EXPECT_EQ(decodeAll(decoder), std::vector<int>{'a'});
}

// Random bytes, heavy in escape-sequence material: the decoder ends, takes
// every byte, and gives only key codes of the PC's form.
TEST(KeyDecoderTest, AnyInputDecodesToValidKeys) {
  // The fixed seed makes each run use the same inputs. Plain remainders are used because the
  // standard's distributions may differ between libraries, whereas mt19937 itself is fully
  // specified.
  std::mt19937 random(437);
  const std::string alphabet = "\033[O;~0123456789ABCDPQRSHFZ?<Mm\x7f\x08\r\n\xC3\xA9\xE2\x98\xF0\x80\xBF\xFF\x01 a";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i)
      bytes.push_back(random() % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random()));
    KeyDecoder decoder;
    // Avoids a remainder by zero for empty input. The split can be 0, so feeding an empty part
    // must do no harm.
    size_t split = length ? random() % length : 0;
    decoder.feed(std::string_view(bytes).substr(0, split));
    decoder.feed(std::string_view(bytes).substr(split));
    decoder.flushPending();
    ASSERT_FALSE(decoder.hasPending());
    while (auto key = decoder.nextKey()) {
      // A refused character is reported but is not held to the forms a key code may have.
      if (key->refused) continue;
      bool character = key->code >= 1 && key->code <= 255;
      // The low byte must be zero, as in 0x3B00; a code such as 0x3B01 is neither character nor
      // scan code and fails unless it is a mouse event. Zero fails both range checks.
      bool scanCode = (key->code & 0xFF) == 0 && key->code > 0 && key->code <= 0xFF00;
      bool mouse = mouseEventOf(key->code).has_value();
      ASSERT_TRUE(character || scanCode || mouse) << key->code;
    }
  }
}

// What was waiting when the decoder is told to forget it never becomes a
// key, and the bytes after it decode as if nothing had come before.
TEST(KeyDecoderTest, DiscardForgetsWaitingBytesAndKeys) {
  // Covers a lone Esc, an unfinished sequence, half a character, and finished keys not yet
  // collected.
  for (const char* before : {"\033", "\033[1;", "\xC3", "ab\033[B", "\033[21;5~"}) {
    KeyDecoder decoder;
    decoder.feed(before);
    // Unlike flushPending(), which would turn the lone Esc into a key, this drops the waiting
    // bytes and the queued keys alike.
    decoder.discard();
    EXPECT_FALSE(decoder.hasPending()) << before;
    EXPECT_FALSE(decoder.nextKey().has_value()) << before;
    // "5D" is a telling choice: if "\033[1;" were still remembered, it would complete the sequence
    // for Ctrl-Left instead of giving two characters.
    decoder.feed("5D\033OP");
    EXPECT_EQ(decodeAll(decoder), (std::vector<int>{'5', 'D', kKeyF1})) << before;
  }
}


// Mouse codes stand apart from every key code and carry their cell.
TEST(MouseCodeTest, EncodesActionAndCell) {
  // Includes both corners of the 25 by 80 screen, so rows and columns are shown to count from 1
  // and to include the last.
  const std::vector<MouseEvent> events = {{MouseAction::kClick, 1, 1},
                                          {MouseAction::kDoubleClick, 25, 80},
                                          {MouseAction::kWheelUp, 12, 40},
                                          {MouseAction::kWheelDown, 3, 7}};
  for (const MouseEvent& event : events) {
    const int code = mouseCode(event);
    EXPECT_TRUE(isMouseCode(code));
    EXPECT_EQ(mouseEventOf(code), event);
  }
  // These run from 0 to 0xFF00, the largest scan code the random test allows, so mouse codes must
  // not overlap ordinary keys.
  for (int key : {0, int{'a'}, 255, kKeyF1, kKeyAltF5, 0xFF00}) {
    EXPECT_FALSE(isMouseCode(key)) << key;
    EXPECT_FALSE(mouseEventOf(key).has_value()) << key;
  }
  // mouseCode() packs a cell without refusing it; mouseEventOf() is where row 26 and column 81 are
  // turned away. Mouse reports from off the screen rely on the same limits to give no key.
  EXPECT_FALSE(mouseEventOf(mouseCode(MouseAction::kClick, 26, 1)).has_value());
  EXPECT_FALSE(mouseEventOf(mouseCode(MouseAction::kClick, 1, 81)).has_value());
  // Shifts bind before the ors, so 9 lands above two low bytes of 1 each. The code is put together
  // by hand to carry an action number that mouseEventOf() must not accept.
  EXPECT_FALSE(mouseEventOf(kMouseCodeBase | 9 << 16 | 1 << 8 | 1).has_value());
}

}  // namespace
}  // namespace kinlex
