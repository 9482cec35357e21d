// Daitch-Mokotoff Soundex: six-digit codes for surnames that sound alike,
// made for Slavic and Yiddish spellings. A letter group that can sound two
// ways (CH as in KH or TCH, C, CK, J, RS, RZ) gives the name one code for
// each way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kinlex {

// The codes of a name text in the PC character set (accented letters count
// as their base letters, other non-letters are left out), each once, in the
// order the alternatives are taken; none when the text has no letter.
std::vector<std::string> daitchMokotoffCodes(std::string_view pcText);

}  // namespace kinlex
