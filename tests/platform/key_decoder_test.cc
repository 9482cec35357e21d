#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace kinlex {
namespace {

constexpr int kRefused = -1;  // stands for a refused character in the tables

// Every key the decoder gives for the bytes, fed at once and then flushed.
std::vector<int> decodeAll(KeyDecoder& decoder) {
  std::vector<int> codes;
  while (auto key = decoder.nextKey()) codes.push_back(key->refused ? kRefused : key->code);
  return codes;
}

std::vector<int> decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.flushPending();
  return decodeAll(decoder);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

const std::vector<Case>& keyCases() {
  static const std::vector<Case> cases = {
      {"F1 ss3", "\eOP", {kKeyF1}},
      {"F4 ss3", "\eOS", {0x3E00}},
      {"F1 vt220", "\e[11~", {kKeyF1}},
      {"F1 linux console", "\e[[A", {kKeyF1}},
      {"F5", "\e[15~", {0x3F00}},
      {"F6", "\e[17~", {0x4000}},
      {"F10", "\e[21~", {0x4400}},
      {"F11", "\e[23~", {0x8500}},
      {"F12", "\e[24~", {0x8600}},
      {"Shift-F1", "\e[1;2P", {kKeyShiftF1}},
      {"Shift-F10", "\e[21;2~", {0x5D00}},
      {"Ctrl-F1", "\e[1;5P", {0x5E00}},
      {"Ctrl-F10", "\e[21;5~", {kKeyCtrlF10}},
      {"Alt-F1", "\e[1;3P", {0x6800}},
      {"Alt-F5", "\e[15;3~", {kKeyAltF5}},
      {"Ctrl-Alt-F5 is Alt-F5", "\e[15;7~", {kKeyAltF5}},
      {"Ctrl-Shift-F10 is Ctrl-F10", "\e[21;6~", {kKeyCtrlF10}},
      {"Shift-F11", "\e[23;2~", {0x8700}},
      {"Ctrl-F12", "\e[24;5~", {0x8A00}},
      {"Alt-F12", "\e[24;3~", {0x8C00}},
      {"Up csi", "\e[A", {kKeyUp}},
      {"Down csi", "\e[B", {kKeyDown}},
      {"Right ss3", "\eOC", {kKeyRight}},
      {"Left ss3", "\eOD", {kKeyLeft}},
      {"Shift-Up is Up", "\e[1;2A", {kKeyUp}},
      {"Ctrl-Left", "\e[1;5D", {kKeyCtrlLeft}},
      {"Ctrl-Right", "\e[1;5C", {kKeyCtrlRight}},
      {"Ctrl-Home", "\e[1;5H", {0x7700}},
      {"Ctrl-PgUp", "\e[5;5~", {0x8400}},
      {"Alt-Up", "\e[1;3A", {0x9800}},
      {"Home 1~", "\e[1~", {kKeyHome}},
      {"Home 7~", "\e[7~", {kKeyHome}},
      {"Home H", "\e[H", {kKeyHome}},
      {"Home OH", "\eOH", {kKeyHome}},
      {"End 4~", "\e[4~", {kKeyEnd}},
      {"End 8~", "\e[8~", {kKeyEnd}},
      {"End F", "\e[F", {kKeyEnd}},
      {"End OF", "\eOF", {kKeyEnd}},
      {"PgUp", "\e[5~", {kKeyPageUp}},
      {"PgDn", "\e[6~", {kKeyPageDown}},
      {"Ins", "\e[2~", {kKeyInsert}},
      {"Del", "\e[3~", {kKeyDelete}},
      {"Shift-Tab", "\e[Z", {0x0F00}},
      {"keypad Enter", "\eOM", {kKeyEnter}},
      {"Backspace DEL", "\x7f", {kKeyBackspace}},
      {"Backspace BS", "\x08", {kKeyBackspace}},
      {"Enter CR", "\r", {kKeyEnter}},
      {"Enter LF", "\n", {kKeyEnter}},
      {"Tab", "\t", {kKeyTab}},
      {"Ctrl-C is a key in raw mode", "\x03", {3}},
      {"letters", "aZ9 ", {'a', 'Z', '9', ' '}},
      {"Alt-a", "\ea", {0x1E00}},
      {"Alt-X upper case", "\eX", {0x2D00}},
      {"Alt-O alone", "\eO", {0x1800}},
      {"Alt-[ alone", "\e[", {0x1A00}},
      {"Alt-[ then Esc", "\e[\e", {0x1A00, kKeyEsc}},
      {"Alt-1", "\e1", {0x7800}},
      {"Alt-0", "\e0", {0x8100}},
      {"Alt-Backspace", "\e\x7f", {0x0E00}},
      {"lone Esc", "\e", {kKeyEsc}},
      {"Esc Esc", "\e\e", {kKeyEsc, kKeyEsc}},
      {"Esc then Up", "\e\e[A", {kKeyEsc, kKeyUp}},
      {"Esc then Ctrl-A", "\e\x01", {kKeyEsc, 1}},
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
      {"unknown tilde key", "\e[99~x", {'x'}},
      {"unknown csi final", "\e[1;5Xy", {'y'}},
      {"device attributes report", "\e[?1;2c", {}},
      {"mouse report", "\e[<0;10;5M", {}},
      {"modifyOtherKeys", "\e[27;5;9~", {}},
      {"bad modifier", "\e[1;99P", {}},
      {"huge number", "\e[123456789~", {}},
      {"csi broken by a control byte", "\e[1;\x01", {1}},
      {"unknown ss3", "\eOz", {}},
      {"endless csi then a key", "\e[" + std::string(100, '1') + "~q", {'q'}},
  };
  return cases;
}

TEST(KeyDecoderTest, SequencesGiveTheirKeyCodes) {
  for (const Case& c : keyCases()) EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoderTest, SequencesSplitAcrossTwoReadsGiveTheSameKeys) {
  for (const Case& c : keyCases()) {
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      KeyDecoder decoder;
      decoder.feed(std::string_view(c.bytes).substr(0, split));
      decoder.feed(std::string_view(c.bytes).substr(split));
      decoder.flushPending();
      EXPECT_EQ(decodeAll(decoder), c.codes) << c.name << " split at " << split;
    }
  }
}

TEST(KeyDecoderTest, CompleteSequencesNeedNoFlush) {
  for (const char* bytes : {"\eOP", "\e[21;5~", "\e[1;5D", "\e[A", "\ea", "\xC3\xA9", "\x7f"}) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    EXPECT_FALSE(decoder.hasPending()) << bytes;
    EXPECT_TRUE(decoder.nextKey().has_value()) << bytes;
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheFlush) {
  KeyDecoder decoder;
  decoder.feed("\e");
  EXPECT_TRUE(decoder.hasPending());
  EXPECT_FALSE(decoder.nextKey().has_value());
  decoder.flushPending();
  EXPECT_FALSE(decoder.hasPending());
  EXPECT_EQ(decoder.nextKey(), (DecodedKey{kKeyEsc, false}));
  EXPECT_FALSE(decoder.nextKey().has_value());
}

TEST(KeyDecoderTest, KeysTypedAheadComeOutInOrder) {
  EXPECT_EQ(decode("\eOPab\e[B\r\e[21;5~\e"),
            (std::vector<int>{kKeyF1, 'a', 'b', kKeyDown, kKeyEnter, kKeyCtrlF10, kKeyEsc}));
}

TEST(KeyDecoderTest, APauseEndsAnOverlongSequence) {
  KeyDecoder decoder;
  decoder.feed("\e[" + std::string(40, '1'));
  decoder.flushPending();
  decoder.feed("a");
  EXPECT_EQ(decodeAll(decoder), std::vector<int>{'a'});
}

// Random bytes, heavy in escape-sequence material: the decoder ends, takes
// every byte, and gives only key codes of the PC's form.
TEST(KeyDecoderTest, AnyInputDecodesToValidKeys) {
  std::mt19937 random(437);
  const std::string alphabet = "\e[O;~0123456789ABCDPQRSHFZ?<\x7f\x08\r\n\xC3\xA9\xE2\x98\xF0\x80\xBF\xFF\x01 a";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    int length = random() % 24;
    for (int i = 0; i < length; ++i)
      bytes.push_back(random() % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random()));
    KeyDecoder decoder;
    size_t split = length ? random() % length : 0;
    decoder.feed(std::string_view(bytes).substr(0, split));
    decoder.feed(std::string_view(bytes).substr(split));
    decoder.flushPending();
    ASSERT_FALSE(decoder.hasPending());
    while (auto key = decoder.nextKey()) {
      if (key->refused) continue;
      bool character = key->code >= 1 && key->code <= 255;
      bool scanCode = (key->code & 0xFF) == 0 && key->code > 0 && key->code <= 0xFF00;
      ASSERT_TRUE(character || scanCode) << key->code;
    }
  }
}

// What was waiting when the decoder is told to forget it never becomes a
// key, and the bytes after it decode as if nothing had come before.
TEST(KeyDecoderTest, DiscardForgetsWaitingBytesAndKeys) {
  for (const char* before : {"\e", "\e[1;", "\xC3", "ab\e[B", "\e[21;5~"}) {
    KeyDecoder decoder;
    decoder.feed(before);
    decoder.discard();
    EXPECT_FALSE(decoder.hasPending()) << before;
    EXPECT_FALSE(decoder.nextKey().has_value()) << before;
    decoder.feed("5D\eOP");
    EXPECT_EQ(decodeAll(decoder), (std::vector<int>{'5', 'D', kKeyF1})) << before;
  }
}

}  // namespace
}  // namespace kinlex
