// The three-line trademark notice of the backdrop: 57, 38 and 47 characters,
// each centred in 80 columns.
#pragma once

#include <string_view>

namespace kinlex {

constexpr std::string_view kTrademarkLine1 = "Personal Ancestral File and PAF are registered trademarks";
constexpr std::string_view kTrademarkLine2 = "of Intellectual Reserve, Incorporated.";
constexpr std::string_view kTrademarkLine3 = "KINLEX is not made nor endorsed by their owner.";
static_assert(kTrademarkLine1.size() == 57);
static_assert(kTrademarkLine2.size() == 38);
static_assert(kTrademarkLine3.size() == 47);

}  // namespace kinlex
