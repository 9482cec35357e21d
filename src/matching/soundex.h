// American Soundex: a letter and three digits that sound-alike surnames
// share (Robert and Rupert are both R163).
#pragma once

#include <string>
#include <string_view>

namespace kinlex {

// The code of a name text in the PC character set (accented letters count
// as their base letters, other non-letters are left out); empty when the
// text has no letter.
std::string americanSoundex(std::string_view pcText);

}  // namespace kinlex
