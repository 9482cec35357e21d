// Letters of a name text in the PC character set, folded for comparing
// names: the accented letters of the character set counted as their base
// letters, or letter case folded.
#pragma once

#include <string>
#include <string_view>

namespace kinlex {

// The letters of the text as A-Z: a-z upper-cased, each accented letter of
// the PC character set as its base letter (ae and sharp s as two letters);
// every other byte (blanks, apostrophes, hyphens, digits) left out.
std::string baseLetters(std::string_view pcText);

// The text without trailing blanks and with letter case folded: A-Z and
// the accented capitals of the PC character set become their small forms.
std::string caseFolded(std::string_view pcText);

}  // namespace kinlex
