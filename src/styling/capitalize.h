// The capitalization rules applied to every name text as it is loaded.
#pragma once

#include <string>

#include "styling/capitalization_rules.h"

namespace kinlex {

// Rewrites the letter case of a name text (0 to 17 characters) in place:
// trailing blanks go, then fixed rules and the three user switches set the
// case. Only a-z and A-Z ever change.
void capitalizeName(std::string& text, const CapitalizationRules& rules);

}  // namespace kinlex
