#include "environment/NativeInputFeatureFlag.h"

#include <array>

#include "toolkit/text/AsciiText.h"

namespace corvane {

NativeInputFeatureFlag NativeInputFeatureFlag::fromEnvironment(
    const ProcessEnvironment& environment) {
    NativeInputFeatureFlag flag;
    const auto value = environment.value(kVariable);
    if (!value || value->empty()) {
        return flag;
    }
    constexpr std::array<std::string_view, 4> kOnWords = {"1", "true", "on", "enabled"};
    for (const std::string_view word : kOnWords) {
        // Only ASCII letters can fold onto these words, so ASCII case folding is exact here.
        if (toolkit::equalsIgnoringAsciiCase(*value, word)) {
            flag.enabled = true;
        }
    }
    return flag;
}

}  // namespace corvane
