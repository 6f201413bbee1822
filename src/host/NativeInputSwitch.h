#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// Whether a value of CORVANE_NATIVE_INPUT switches native pen samples on: "1", "true", "on" or
// "enabled" in any case; anything else, the empty value and no variable leave them off.
bool nativeInputSwitchIsOn(std::optional<std::string_view> value);

// The switch as this process read it at the first call; later changes of the environment do not
// count.
bool nativeInputEnabled();

}  // namespace corvane
