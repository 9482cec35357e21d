// The capitalization rules applied to every name text as it is loaded.
#pragma once

#include <cstddef>
#include <string>

#include "styling/capitalization_rules.h"

namespace kinlex {

// Rewrites the letter case of a name text (0 to 17 characters) in place:
// trailing blanks go, then fixed rules and the three user switches set the
// case. Only a-z and A-Z ever change.
void capitalizeName(std::string& text, const CapitalizationRules& rules);
// The same on `length` characters in place; returns the restyled text's
// length (trailing blanks cut).
size_t capitalizeName(char* text, size_t length, const CapitalizationRules& rules);

}  // namespace kinlex
