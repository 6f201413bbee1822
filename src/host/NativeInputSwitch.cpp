#include "host/NativeInputSwitch.h"

#include <array>
#include <cstdlib>

#include "toolkit/text/AsciiText.h"

namespace corvane {

bool nativeInputSwitchIsOn(std::optional<std::string_view> value) {
    if (!value) {
        return false;
    }
    static constexpr std::array<std::string_view, 4> kOn = {"1", "true", "on", "enabled"};
    for (const std::string_view word : kOn) {
        if (toolkit::equalsIgnoringAsciiCase(*value, word)) {
            return true;
        }
    }
    return false;
}

bool nativeInputEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("CORVANE_NATIVE_INPUT");
        return nativeInputSwitchIsOn(value != nullptr ? std::optional<std::string_view>(value)
                                                      : std::nullopt);
    }();
    return enabled;
}

}  // namespace corvane
