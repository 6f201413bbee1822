#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "time/CivilTime.h"
#include "time/Instant.h"
#include "time/TimeNotation.h"

namespace corvane {

class LocalZone;

// The time texts of the application's files, log and command lines, written and read the same
// in every locale.

// The log's form, in UTC: "2025-03-01T13:05:09.123Z", or "...09.123456Z" when the microseconds
// are not zero. Years outside 0000..9999 are written as plain signed numbers.
std::string formatUtcTimestamp(Instant instant);

// The form of the session and recent-session files: local wall-clock time in the process's
// time zone, without a zone designator, e.g. "2025-03-01T14:05:09.123" or, when the microseconds
// are not zero, "2025-03-01T14:05:09.123456". Years outside 0000..9999 take a sign and six digits
// ("+012345-..."), so that every instant the model can hold is written in a form that
// `parseIsoTime` reads back.
std::string formatLocalIsoTime(Instant instant);

// The files' form in either notation: `formatLocalIsoTime`, or the same fields in UTC followed by
// "Z" ("2025-03-01T13:05:09.123Z").
std::string formatIsoTime(Instant instant, TimeNotation notation);
// The same with the local fields from `zone`, for a writer of many times.
std::string formatIsoTime(Instant instant, TimeNotation notation, const LocalZone& zone);

// The save-time stamp of session file names, in UTC: "20250301T130509Z".
std::string formatCompactUtcStamp(Instant instant);

// A date and time as a text gives it, before any time zone is consulted: the wall-clock fields
// and, when the text names one, the offset from UTC ("Z" is an offset of zero). So a reader can
// keep whether a time was written in UTC, and can convert many local times with one zone.
struct IsoDateTime {
    CivilTime wallClock;
    std::optional<std::int32_t> utcOffsetSeconds;  // none: a local time

    // A time with an offset is a UTC time to the files: written back, it takes "Z".
    TimeNotation notation() const {
        return utcOffsetSeconds ? TimeNotation::utc : TimeNotation::local;
    }

    friend bool operator==(const IsoDateTime&, const IsoDateTime&) = default;
};

// Reads an ISO 8601 date and time: "YYYY-MM-DD" (or a signed six-digit year), optionally "T"
// (or a space) and "HH:MM", optional ":SS" and a fraction of up to nine digits (cut to
// microseconds); then "Z" for UTC, a numeric offset ("+01:00", "+0100", "+01"), or nothing for
// a local time. A date alone is midnight. Anything else, or an impossible date or time, gives
// none.
std::optional<IsoDateTime> readIsoDateTime(std::string_view text);

// The instant of a time read: exact for a time with an offset; a local time through the
// process's time zone, where a time the clock skipped is moved on as the C library does. None
// beyond the range of Instant.
std::optional<Instant> resolveIsoDateTime(const IsoDateTime& time);
// The same through `zone`, for a reader of many times.
std::optional<Instant> resolveIsoDateTime(const IsoDateTime& time, const LocalZone& zone);

// `readIsoDateTime` and `resolveIsoDateTime` in one step.
std::optional<Instant> parseIsoTime(std::string_view text);
// The same, keeping the notation the text was written in.
std::optional<NotatedInstant> parseNotatedIsoTime(std::string_view text);
std::optional<NotatedInstant> parseNotatedIsoTime(std::string_view text, const LocalZone& zone);

// The strict local form of the command line: "YYYY-MM-DDTHH:MM:SS" with an optional fraction of
// one to six digits, no zone. None for anything else, including dates that do not exist.
std::optional<CivilTime> readLocalDateTime(std::string_view text);

}  // namespace corvane
