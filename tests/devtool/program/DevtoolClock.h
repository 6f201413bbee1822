#pragma once

#include <optional>
#include <string>
#include <variant>

#include "time/Clock.h"

namespace corvane::devtool {

// The clock a subcommand runs with, from the text of its "--now" option: fixed at that local
// time ("YYYY-MM-DDTHH:MM:SS" with an optional fraction of one to six digits), or the system
// clock when the option is not given. The usage message for a text that is no such local time,
// or names one that does not exist in the time zone (a daylight-saving gap).
std::variant<Clock, std::string> clockForNowOption(const std::optional<std::string>& now);

}  // namespace corvane::devtool
