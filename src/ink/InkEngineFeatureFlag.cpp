/*
 * Turns one environment variable into an on/off decision: the engine stays on unless the whole
 * value equals one of four off words, so "OFF" disables it while a misspelt "of" leaves it on.
 */
#include "ink/InkEngineFeatureFlag.h"

#include <array>
#include <string_view>

#include "toolkit/text/AsciiText.h"

namespace corvane {

InkEngineFeatureFlag InkEngineFeatureFlag::fromEnvironment(const Environment& environment) {
    constexpr std::array<std::string_view, 4> kOffWords = {"0", "false", "off", "disabled"};
    bool enabled = true;
    if (const auto found = environment.find(kVariable); found != environment.end()) {
        for (const std::string_view word : kOffWords) {
            if (toolkit::equalsIgnoringAsciiCase(found->second, word)) {
                enabled = false;
            }
        }
    }
    return InkEngineFeatureFlag(enabled, "environment");
}

}  // namespace corvane
