#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/Instant.h"

namespace corvane {

// The time texts of the session and recent-session files: local wall-clock time in the
// process's time zone, without a zone designator, e.g. "2025-03-01T14:05:09.123" or, when the
// microseconds are not zero, "2025-03-01T14:05:09.123456". Years outside 0000..9999 take a sign
// and six digits ("+012345-..."), so that every instant the model can hold is written in a form
// that `parseIsoTime` reads back.
std::string formatLocalIsoTime(Instant instant);

// Reads an ISO 8601 date and time: "YYYY-MM-DD" (or a signed six-digit year), optionally "T"
// (or a space) and "HH:MM", optional ":SS" and a fraction of up to nine digits (cut to
// microseconds); then "Z" for UTC, a numeric offset ("+01:00", "+0100", "+01"), or nothing for
// a local time. A date alone is local midnight. Anything else, an impossible date or time, or
// an instant beyond the model's range gives none.
std::optional<Instant> parseIsoTime(std::string_view text);

// The save-time stamp of session file names, in UTC: "20250301T130509Z".
std::string formatCompactUtcStamp(Instant instant);

}  // namespace corvane
