/*
 * Turns the text of a --now option into the clock a subcommand runs with. clockForNowOption parses
 * the text with parseLocalNow, hands the result to clockFor and gives each of the two failures its
 * own message. Text of the wrong form stops at parsing, while a well-formed time that the time
 * zone skips is refused in clockFor.
 */
#include "devtool/DevtoolClock.h"

#include <charconv>

namespace corvane::devtool {
namespace {

// Accepts plain digits only, so a sign or space in a field fails instead of being skipped.
std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<LocalTimestamp> parseLocalNow(std::string_view text) {
    using namespace std::chrono;
    // The length is tested first, which keeps the fixed positions after it in range.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto yearValue = digits(text, 0, 4);
    const auto monthValue = digits(text, 5, 2);
    const auto dayValue = digits(text, 8, 2);
    const auto hourValue = digits(text, 11, 2);
    const auto minuteValue = digits(text, 14, 2);
    const auto secondValue = digits(text, 17, 2);
    if (!yearValue || !monthValue || !dayValue || !hourValue || !minuteValue || !secondValue ||
        *hourValue > 23 || *minuteValue > 59 || *secondValue > 59) {
        return std::nullopt;
    }
    const year_month_day date{year{static_cast<int>(*yearValue)}, month{*monthValue},
                              day{*dayValue}};
    // Catches days the month does not have, such as 02-30.
    if (!date.ok()) {
        return std::nullopt;
    }
    unsigned fraction = 0;
    if (text.size() > 19) {
        // Cannot wrap, as the size is at least 20 here; a bare trailing point gives 0 and is
        // refused.
        const std::size_t count = text.size() - 20;
        if (text[19] != '.' || count < 1 || count > 6) {
            return std::nullopt;
        }
        const auto value = digits(text, 20, count);
        if (!value) {
            return std::nullopt;
        }
        fraction = *value;
        // Scales to microseconds: "5" has one digit, so 5 is multiplied by ten five times to
        // 500000.
        for (std::size_t i = count; i < 6; ++i) {
            fraction *= 10;
        }
    }
    return LocalTimestamp{local_days{date}.time_since_epoch()} + hours{*hourValue} +
           minutes{*minuteValue} + seconds{*secondValue} + microseconds{fraction};
}

std::optional<DiagnosticClock> clockFor(const std::optional<LocalTimestamp>& now) {
    if (!now) {
        return systemDiagnosticClock();
    }
    const auto instant = fromLocalTime(*now);
    if (!instant) {
        return std::nullopt;
    }
    return fixedDiagnosticClock(*instant);
}

std::variant<DiagnosticClock, std::string> clockForNowOption(
    const std::optional<std::string>& now) {
    std::optional<LocalTimestamp> local;
    if (now) {
        local = parseLocalNow(*now);
        if (!local) {
            return "--now expects local time YYYY-MM-DDTHH:MM:SS[.ffffff], got \"" + *now + "\"";
        }
    }
    auto clock = clockFor(local);
    if (!clock) {
        return std::string("--now names a local time that does not exist in this time zone");
    }
    return std::move(*clock);
}

}  // namespace corvane::devtool
