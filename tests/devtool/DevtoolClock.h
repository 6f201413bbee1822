#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/diagnostics/DiagnosticTime.h"

namespace corvane::devtool {

// The "--now" form: local time "YYYY-MM-DDTHH:MM:SS" with an optional fraction of one to six
// digits. Nullopt for anything else, including dates that do not exist.
std::optional<LocalTimestamp> parseLocalNow(std::string_view text);

// The clock a subcommand runs with: fixed at --now when given, else the system clock.
// Nullopt when --now names a local time that does not exist in the time zone (a DST gap).
std::optional<DiagnosticClock> clockFor(const std::optional<LocalTimestamp>& now);

// The clock for the text of a subcommand's "--now" option (none when the option is not given),
// or the usage message for a text that is no such local time.
std::variant<DiagnosticClock, std::string> clockForNowOption(const std::optional<std::string>& now);

}  // namespace corvane::devtool
