/*
 * Converts instants to local wall-clock time and back, and writes them as UTC text, at microsecond
 * resolution. The C library supplies the time zone rules but works in whole seconds, so both
 * conversions set the fraction aside first and add it back at the end. The UTC text needs no zone
 * and is computed with chrono alone. The clocks are plain callables, so a fixed one can stand
 * wherever the system's does.
 */
#include "app/diagnostics/DiagnosticTime.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace corvane {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::microseconds;
using std::chrono::seconds;

// Writes the last two digits only, 7 as "07"; the callers pass calendar and clock fields, which
// stay below 100.
std::string twoDigits(unsigned value) {
    char text[3] = {static_cast<char>('0' + (value / 10) % 10), static_cast<char>('0' + value % 10),
                    '\0'};
    return text;
}

std::string paddedYear(int year) {
    char text[16];
    // Zero-padded to four digits, so year 45 becomes "0045"; a year outside this range is written
    // with as many digits as it needs.
    if (year >= 0 && year <= 9999) {
        std::snprintf(text, sizeof text, "%04d", year);
    } else {
        std::snprintf(text, sizeof text, "%d", year);
    }
    return text;
}

}  // namespace

DiagnosticTimestamp systemDiagnosticNow() {
    return floor<microseconds>(std::chrono::system_clock::now());
}

DiagnosticClock systemDiagnosticClock() {
    return [] { return systemDiagnosticNow(); };
}

DiagnosticClock fixedDiagnosticClock(DiagnosticTimestamp instant) {
    return [instant] { return instant; };
}

LocalTimestamp toLocalTime(DiagnosticTimestamp instant) {
    // floor rounds towards the past, so the fraction added back below is never negative: 0.25 s
    // before the epoch is second -1 plus 0.75 s.
    const auto wholeSeconds = floor<seconds>(instant);
    const std::time_t epochSeconds =
        static_cast<std::time_t>(wholeSeconds.time_since_epoch().count());
    std::tm fields{};
    if (localtime_r(&epochSeconds, &fields) == nullptr) {
        // Out of the C library's range: keep the instant's own fields rather than fail.
        return LocalTimestamp{instant.time_since_epoch()};
    }
    // tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 2 is March 2025.
    const std::chrono::year_month_day date{
        std::chrono::year{fields.tm_year + 1900},
        std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)},
        std::chrono::day{static_cast<unsigned>(fields.tm_mday)}};
    const auto midnight = std::chrono::local_days{date};
    return LocalTimestamp{midnight.time_since_epoch()} + std::chrono::hours{fields.tm_hour} +
           std::chrono::minutes{fields.tm_min} + seconds{fields.tm_sec} + (instant - wholeSeconds);
}

std::optional<DiagnosticTimestamp> fromLocalTime(LocalTimestamp local) {
    const auto day = floor<days>(local);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss<microseconds> time{local - day};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(time.hours().count());
    fields.tm_min = static_cast<int>(time.minutes().count());
    fields.tm_sec = static_cast<int>(time.seconds().count());
    // Lets mktime work out whether daylight saving applies; a 0 here would have a summer time read
    // as standard time.
    fields.tm_isdst = -1;
    // mktime overwrites the fields it is given, so the requested ones are kept for the comparison
    // below.
    const std::tm asked = fields;
    // -1 is also the valid result for the last second before the epoch, so only errno, cleared
    // beforehand, tells a failure from that instant.
    errno = 0;
    const std::time_t epochSeconds = std::mktime(&fields);
    if (epochSeconds == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    // mktime moves a time inside a daylight-saving gap; such a wall-clock time never happened.
    if (fields.tm_hour != asked.tm_hour || fields.tm_min != asked.tm_min ||
        fields.tm_mday != asked.tm_mday) {
        return std::nullopt;
    }
    return DiagnosticTimestamp{seconds{epochSeconds}} + time.subseconds();
}

std::string formatUtcTimestamp(DiagnosticTimestamp instant) {
    const auto day = floor<days>(instant);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss<microseconds> time{instant - day};
    const auto micros = static_cast<unsigned>(time.subseconds().count());
    char fraction[16];
    // Whole milliseconds take three digits, anything finer six: 123000 gives ".123", 123456 gives
    // ".123456" and 0 gives ".000".
    if (micros % 1000 == 0) {
        std::snprintf(fraction, sizeof fraction, ".%03u", micros / 1000);
    } else {
        std::snprintf(fraction, sizeof fraction, ".%06u", micros);
    }
    std::string text = paddedYear(static_cast<int>(date.year()));
    text += '-';
    text += twoDigits(static_cast<unsigned>(date.month()));
    text += '-';
    text += twoDigits(static_cast<unsigned>(date.day()));
    text += 'T';
    text += twoDigits(static_cast<unsigned>(time.hours().count()));
    text += ':';
    text += twoDigits(static_cast<unsigned>(time.minutes().count()));
    text += ':';
    text += twoDigits(static_cast<unsigned>(time.seconds().count()));
    text += fraction;
    text += 'Z';
    return text;
}

}  // namespace corvane
