// Turns the bytes a terminal sends for key presses into the PC key codes of
// platform/key_codes.h: the character's code for keys that produce one, the scan
// code x 256 for function keys, cursor keys and Alt/Ctrl combinations.
//
// The decoder is pure: bytes go in with feed(), keys come out of nextKey().
// A sequence that may still go on (a lone Esc, half of "\e[1;5D", the first
// byte of a UTF-8 character) waits in the decoder; the caller calls
// flushPending() when nothing more arrived within the escape delay, and the
// waiting bytes are then decoded as they stand (a lone Esc is the Esc key).
// Esc followed by a letter or digit is the Alt combination; Esc followed by
// another Esc or a sequence is the Esc key and then that key. Mouse reports
// (the old "ESC [ M" form, its decimal form and the extended "ESC [ <" form)
// give the mouse codes of platform/mouse_event.h; a double click is not
// known here, it takes the time between clicks. Unknown escape sequences
// are swallowed whole. Any input is accepted.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kinlex {

struct DecodedKey {
  int code = 0;          // a key code, never 0 unless refused
  bool refused = false;  // a typed character the PC character set lacks
  bool operator==(const DecodedKey&) const = default;
};

class KeyDecoder {
 public:
  void feed(std::string_view bytes);
  // Decodes the bytes still waiting as if nothing more will follow them.
  void flushPending();
  // True while part of a sequence waits for more bytes.
  bool hasPending() const { return !pending_.empty(); }
  // Forgets the waiting bytes and every key not yet taken.
  void discard();
  // The oldest decoded key, or nothing.
  std::optional<DecodedKey> nextKey();

 private:
  void decode(bool complete);

  std::string pending_;
  std::deque<DecodedKey> keys_;
  bool skippingLongSequence_ = false;
};

}  // namespace kinlex
