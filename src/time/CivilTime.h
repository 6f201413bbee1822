#pragma once

#include <cstdint>
#include <optional>

#include "time/Instant.h"

namespace corvane {

// A date of the proleptic Gregorian calendar and a time of day to the microsecond, in no
// particular zone: what a clock on the wall shows, or the UTC fields of an instant. Years reach
// as far as an Instant does (about ±292 000), well beyond what std::chrono::year holds.
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int microsecond = 0;  // 0..999999

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// Whether the date exists (month 1..12, day within the month, leap years counted).
bool isValidDate(std::int64_t year, int month, int day);

// Days since 1970-01-01 of a valid date, and the date of such a day count; exact for every year
// within ±2^40.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
CivilTime civilFromDays(std::int64_t days);

// The seconds since 1970-01-01 00:00 that the fields name on a clock at UTC (the microseconds
// left out), for a valid date within the years daysFromCivil holds.
std::int64_t secondsFromCivil(const CivilTime& time);

// The UTC fields of an instant.
CivilTime utcCivilTime(Instant instant);

// The instant at which a clock `utcOffsetSeconds` east of UTC shows `time`; none when the
// instant lies beyond the range of Instant.
std::optional<Instant> instantFromCivil(const CivilTime& time, std::int64_t utcOffsetSeconds);

}  // namespace corvane
