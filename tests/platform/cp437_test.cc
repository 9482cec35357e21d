/*
 * Checks the conversions between code page 437 bytes, Unicode characters and UTF-8 text in both
 * directions. The byte table is tested for distinct glyphs and for holding no control codes, then
 * against sample glyphs. Going back, a character without a byte gives -1, and a string holding one
 * gives no value at all. Byte 0 stands apart: it is shown as a blank, and a blank goes back to 32.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kinlex {
namespace {

TEST(Cp437Test, EveryByteExceptZeroRoundTripsThroughItsGlyph) {
  std::set<char32_t> glyphs;
  for (int b = 1; b < 256; ++b) {
    char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(unicodeToCp437(glyph), b) << "byte " << b;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 255u) << "two bytes share a glyph";
}

TEST(Cp437Test, NoByteIsShownAsAControlCode) {
  for (int b = 0; b < 256; ++b) {
    char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
    // 0xA0 itself is allowed, since byte 255 is shown as U+00A0, the no-break space.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437Test, GlyphsOfTheCodePage) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},      {1, U'☺'},      {7, U'•'},     {13, U'♪'},    {17, U'◄'},   {20, U'¶'},
      {24, U'↑'},     {25, U'↓'},     {26, U'→'},    {27, U'←'},    {31, U'▼'},   {32, U' '},
      {'A', U'A'},    {'~', U'~'},    {127, U'⌂'},   {128, U'Ç'},   {130, U'é'},  {142, U'Ä'},
      {158, U'₧'},    {169, U'⌐'},    {176, U'░'},   {177, U'▒'},   {178, U'▓'},  {179, U'│'},
      {186, U'║'},    {187, U'╗'},    {188, U'╝'},   {191, U'┐'},   {196, U'─'},  {200, U'╚'},
      {201, U'╔'},    {205, U'═'},    {218, U'┌'},   {219, U'█'},   {223, U'▀'},  {224, U'α'},
      {225, U'ß'},    {227, U'π'},    {230, U'µ'},   {234, U'Ω'},   {249, U'∙'},  {250, U'·'},
      {254, U'■'},    {255, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
  // 0x80 and 0x9B are code points here, not bytes: byte 128 is shown as Ç, so U+0080 must not pass
  // for it.
  for (char32_t code : {U'€', U'ψ', U'中', U'😀', char32_t{0x80}, char32_t{0x9B}, char32_t{0xFFFD},
                        char32_t{0x110000}}) {
    EXPECT_EQ(unicodeToCp437(code), -1) << std::hex << uint32_t(code);
  }
}

TEST(Cp437Test, ControlCodePointsAndLookAlikes) {
  EXPECT_EQ(unicodeToCp437(0), 0);
  EXPECT_EQ(unicodeToCp437(U'\r'), 13);
  EXPECT_EQ(unicodeToCp437(0x7F), 127);
  EXPECT_EQ(unicodeToCp437(U' '), 32) << "a typed blank is not byte 0";
  // These matches go one way: byte 225 is shown as ß and byte 230 as the micro sign, so the Greek
  // letters do not come back as themselves.
  EXPECT_EQ(unicodeToCp437(U'β'), 225);
  EXPECT_EQ(unicodeToCp437(U'μ'), 230);
  EXPECT_EQ(unicodeToCp437(U'Ω'), 234);  // ohm sign
}

TEST(Cp437Test, Utf8EncodingOfEachLength) {
  auto utf8 = [](char32_t code) {
    std::string out;
    appendUtf8(out, code);
    return out;
  };
  EXPECT_EQ(utf8(U'A'), "A");
  EXPECT_EQ(utf8(U'é'), "\xC3\xA9");
  EXPECT_EQ(utf8(U'☺'), "\xE2\x98\xBA");
  EXPECT_EQ(utf8(U'😀'), "\xF0\x9F\x98\x80");
  // A surrogate and a value past U+10FFFF have no UTF-8 form, so U+FFFD is written in their place.
  EXPECT_EQ(utf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8(0x110000), "\xEF\xBF\xBD");
}

TEST(Cp437Test, TextOfBytes) {
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB M\x81ller\x01\xFF"), "╔═╗ Müller☺\u00A0");
  // The length is given because a plain char pointer would end the text at the zero byte.
  EXPECT_EQ(cp437ToUtf8(std::string_view("a\0b", 3)), "a b");
}

TEST(Utf8ToCp437, ConvertsWhatTheCodePageHasAndRefusesTheRest) {
  // The literals are split before "alogie" because its a is a hex digit and would be read into the
  // escape.
  EXPECT_EQ(utf8ToCp437("/home/ann/G\xC3\xA9n\xC3\xA9" "alogie"), std::string("/home/ann/G\x82n\x82" "alogie"));
  EXPECT_EQ(utf8ToCp437("\xE2\x95\x94"), std::string("\xC9"));  // box corner
  EXPECT_EQ(utf8ToCp437(""), std::string());
  EXPECT_FALSE(utf8ToCp437("\xE4\xB8\xAD").has_value());  // a CJK character
  EXPECT_FALSE(utf8ToCp437("\xC3").has_value());            // cut short
  EXPECT_FALSE(utf8ToCp437("\x82").has_value());            // not UTF-8
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(byte)), byte) << b;
  }
}

}  // namespace
}  // namespace kinlex
