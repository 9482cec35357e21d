// The IBM PC character set (code page 437) and Unicode. Every byte of a
// name or a screen is shown as the glyph the PC showed for it, including
// the control bytes 1-31 and 127, so no byte ever reaches the terminal as a
// control code. Typed characters go the other way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kinlex {

// The glyph of a byte; byte 0 (an empty cell on the PC) is a blank.
char32_t cp437ToUnicode(uint8_t byte);

// The byte of a character, or -1 when the code page has none. The glyphs
// of bytes 1-31 and 127 give those bytes; the code points U+0000-U+001F and
// U+007F give themselves; a few look-alike characters (Greek beta for the
// sharp s, micro for mu, ...) give the byte of the glyph they resemble.
int unicodeToCp437(char32_t code);

// Appends the UTF-8 encoding of a code point (U+FFFD for one that cannot be
// encoded: a surrogate or above U+10FFFF).
void appendUtf8(std::string& out, char32_t code);

// The bytes as UTF-8 text of their glyphs.
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text as bytes of the code page; nothing when the text is not valid
// UTF-8 or holds a character the code page does not have.
std::optional<std::string> utf8ToCp437(std::string_view text);

}  // namespace kinlex
