// The user's three switches of the capitalization rules (the rules menu).
#pragma once

namespace kinlex {

struct CapitalizationRules {
  bool alwaysCapitalizeFirst = false;
  bool capitalizeAfterMc = false;
  bool capitalizeAfterMac = false;
};

}  // namespace kinlex
