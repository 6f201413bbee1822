/*
 * Chooses a subcommand's clock: without the option the system clock, otherwise one fixed at the
 * instant that the text's local time stands for. Unreadable text and a nonexistent local time get
 * separate messages.
 */
#include "devtool/program/DevtoolClock.h"

#include "time/IsoTime.h"
#include "time/LocalTime.h"

namespace corvane::devtool {

std::variant<Clock, std::string> clockForNowOption(const std::optional<std::string>& now) {
    if (!now) {
        return systemClock();
    }
    const auto local = readLocalDateTime(*now);
    if (!local) {
        return "--now expects local time YYYY-MM-DDTHH:MM:SS[.ffffff], got \"" + *now + "\"";
    }
    const auto instant = fromLocalTime(*local);
    if (!instant) {
        return std::string("--now names a local time that does not exist in this time zone");
    }
    return fixedClock(*instant);
}

}  // namespace corvane::devtool
