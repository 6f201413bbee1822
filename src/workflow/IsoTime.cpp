/*
 * Converts between instants, counted in microseconds from 1970, and ISO-style text. Both
 * formatters first split an instant into whole seconds and a remainder; the compact UTC stamp then
 * uses the calendar arithmetic here, while local text takes its fields from the C library. The
 * parser walks the text once with Scanner, checks the ranges, turns the fields into epoch seconds
 * by the same arithmetic or, without a zone, through mktime, and joins them with the microseconds
 * in toMicros. Local results therefore depend on the time zone of the process.
 */
#include "workflow/IsoTime.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

namespace corvane {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

struct Civil {
    // Counted with a year 0 before year 1, and negative before that.
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back
// (H. Hinnant's algorithms, valid for the whole range used here).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    // An era is 400 years. The -399 makes the division round down: year -1 gives -400 / 400 = era
    // -1.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Days since 1 March. With March as month 0, (153 * m + 2) / 5 counts the days before month m:
    // April gives 155 / 5 = 31.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the year becomes 1969, so era 4, year 369 and day 306 give day of era 135080, and
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

constexpr Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year. The last term matters only
    // on the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would
    // give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February were counted with the year before, so the year goes up by one again.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool isLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must be 1..12, as it indexes the table; parseIsoTime checks that first.
constexpr int daysInMonth(std::int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Whole seconds (rounded down) and the microseconds within that second.
struct SplitInstant {
    std::int64_t seconds;
    std::int64_t micros;  // 0..999999
};

SplitInstant split(Instant instant) {
    const std::int64_t total = epochMicros(instant);
    std::int64_t seconds = total / kMicrosPerSecond;
    std::int64_t micros = total % kMicrosPerSecond;
    // Integer division rounds toward zero, so an instant before 1970 can leave a negative
    // remainder: -1 microsecond becomes second -1 and 999999 microseconds.
    if (micros < 0) {
        micros += kMicrosPerSecond;
        seconds -= 1;
    }
    return {seconds, micros};
}

// Pads with zeros on the left and never cuts: 7 at width 3 gives "007", 12345 at width 4 stays
// "12345".
void appendDigits(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(width)) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out += digits;
}

void appendYear(std::string& out, std::int64_t year) {
    // The sign tells the parser to expect six digits instead of four: 10000 becomes "+010000" and
    // -5 becomes "-000005". Six are enough, since 64-bit microseconds reach only about 292,000
    // years either side of 1970.
    if (year >= 0 && year <= 9999) {
        appendDigits(out, year, 4);
    } else {
        out += year < 0 ? '-' : '+';
        appendDigits(out, year < 0 ? -year : year, 6);
    }
}

// A small cursor over the text being parsed.
class Scanner {
  public:
    // Keeps a view, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }
    bool accept(char c) {
        // The end is tested too because peek returns '\0' there, which would match a wanted '\0'
        // and step past the text.
        if (peek() != c || atEnd()) {
            return false;
        }
        ++position_;
        return true;
    }
    // Exactly `count` ASCII digits.
    std::optional<std::int64_t> digits(int count) {
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (atEnd() || c < '0' || c > '9') {
                // Digits already read stay consumed; the parser gives up on a none, so nothing has
                // to be rewound.
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
            ++position_;
        }
        return value;
    }
    // One or more digits; the first six make the microseconds, the rest are dropped.
    std::optional<std::int64_t> fraction() {
        std::int64_t micros = 0;
        int count = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            if (count < 6) {
                micros = micros * 10 + (peek() - '0');
            }
            ++count;
            ++position_;
        }
        // Accepts one to nine digits; a tenth makes the text invalid.
        if (count == 0 || count > 9) {
            return std::nullopt;
        }
        // Scales short fractions up to microseconds: "5" becomes 500000.
        for (int i = count; i < 6; ++i) {
            micros *= 10;
        }
        return micros;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// seconds * 10^6 + micros (0 <= micros < 10^6), or none beyond 64 bits. Below zero the sum is
// formed from the next whole second down, so that the lowest instants do not overflow on the way.
std::optional<std::int64_t> toMicros(std::int64_t seconds, std::int64_t micros) {
    // The lowest 64-bit value arrives as second -9223372036855 and 224192 microseconds, and that
    // second times 10^6 would already overflow. Shifted, it is -9223372036854 and -775808, which
    // fits exactly.
    if (seconds < 0 && micros > 0) {
        seconds += 1;
        micros -= kMicrosPerSecond;
    }
    std::int64_t scaled = 0;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(seconds, kMicrosPerSecond, &scaled) ||
        __builtin_add_overflow(scaled, micros, &total)) {
        return std::nullopt;
    }
    return total;
}

// The epoch seconds of a local wall-clock time, through the C library's view of the zone.
std::optional<std::int64_t> localToEpochSeconds(std::int64_t year, int month, int day, int hour,
                                                int minute, int second) {
    // tm_year is an int counted from 1900, so the range is checked before the narrowing cast.
    if (year - 1900 < INT32_MIN + 1 || year - 1900 > INT32_MAX - 1) {
        return std::nullopt;
    }
    std::tm broken{};
    broken.tm_year = static_cast<int>(year - 1900);
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // Lets the C library decide whether daylight saving time applies on that date.
    broken.tm_isdst = -1;
    errno = 0;
    const std::time_t seconds = std::mktime(&broken);
    // -1 is also the valid result for the last second before 1970 UTC; errno, cleared before the
    // call, tells it from a failure.
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

}  // namespace

// Writes no zone suffix, so parseIsoTime reads the text back as local time. In the hour repeated
// when clocks go back, two instants share the same text.
std::string formatLocalIsoTime(Instant instant) {
    const SplitInstant parts = split(instant);
    const auto seconds = static_cast<std::time_t>(parts.seconds);
    std::tm local{};
    std::string out;
    out.reserve(32);
    if (::localtime_r(&seconds, &local) == nullptr) {
        // The C library could not place this instant in the zone; UTC wall-clock time is the
        // closest honest text, and it still reads back as some instant.
        const std::int64_t days =
            (parts.seconds >= 0 ? parts.seconds : parts.seconds - 86399) / 86400;
        // The day above is rounded down, so this stays within 0..86399 before 1970 too: second -1
        // gives day -1 and 86399, which is 23:59:59.
        const std::int64_t secondOfDay = parts.seconds - days * 86400;
        const Civil date = civilFromDays(days);
        local.tm_year = static_cast<int>(date.year - 1900);
        local.tm_mon = date.month - 1;
        local.tm_mday = date.day;
        local.tm_hour = static_cast<int>(secondOfDay / 3600);
        local.tm_min = static_cast<int>(secondOfDay / 60 % 60);
        local.tm_sec = static_cast<int>(secondOfDay % 60);
    }
    // Widened before the addition, so a tm_year near the top of int cannot overflow.
    appendYear(out, static_cast<std::int64_t>(local.tm_year) + 1900);
    out += '-';
    appendDigits(out, local.tm_mon + 1, 2);
    out += '-';
    appendDigits(out, local.tm_mday, 2);
    out += 'T';
    appendDigits(out, local.tm_hour, 2);
    out += ':';
    appendDigits(out, local.tm_min, 2);
    out += ':';
    appendDigits(out, local.tm_sec, 2);
    out += '.';
    appendDigits(out, parts.micros / 1000, 3);
    // Milliseconds are always written and the other three digits only when needed, so nothing is
    // lost: 250000 gives ".250" and 250001 gives ".250001".
    if (parts.micros % 1000 != 0) {
        appendDigits(out, parts.micros % 1000, 3);
    }
    return out;
}

// Accepts a date, then optionally a time, then optionally a zone, and returns none for anything
// else. The dashes in the date are required, so the text of formatCompactUtcStamp is not accepted
// here.
std::optional<Instant> parseIsoTime(std::string_view text) {
    Scanner scan(text);

    std::optional<std::int64_t> year;
    if (scan.peek() == '+' || scan.peek() == '-') {
        const bool negative = scan.peek() == '-';
        scan.accept(scan.peek());
        year = scan.digits(6);
        if (year && negative) {
            year = -*year;
        }
    } else {
        year = scan.digits(4);
    }
    if (!year || !scan.accept('-')) {
        return std::nullopt;
    }
    const auto month = scan.digits(2);
    if (!month || !scan.accept('-')) {
        return std::nullopt;
    }
    const auto day = scan.digits(2);
    // The day is checked against its own month: 2024-02-29 passes and 2023-02-29 does not.
    if (!day || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*year, static_cast<int>(*month))) {
        return std::nullopt;
    }

    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t micros = 0;
    // A date alone means midnight. Seconds may be left out, and a fraction is read only after
    // seconds.
    if (scan.accept('T') || scan.accept('t') || scan.accept(' ')) {
        const auto h = scan.digits(2);
        if (!h || !scan.accept(':')) {
            return std::nullopt;
        }
        const auto m = scan.digits(2);
        if (!m) {
            return std::nullopt;
        }
        hour = *h;
        minute = *m;
        if (scan.accept(':')) {
            const auto s = scan.digits(2);
            if (!s) {
                return std::nullopt;
            }
            second = *s;
            if (scan.accept('.') || scan.accept(',')) {
                const auto f = scan.fraction();
                if (!f) {
                    return std::nullopt;
                }
                micros = *f;
            }
        }
        // Hour 24 and the leap second 60 are refused.
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
    }

    std::optional<std::int64_t> offsetSeconds;  // none: local time
    if (scan.accept('Z') || scan.accept('z')) {
        offsetSeconds = 0;
    } else if (scan.peek() == '+' || scan.peek() == '-') {
        const bool negative = scan.peek() == '-';
        scan.accept(scan.peek());
        const auto offsetHours = scan.digits(2);
        if (!offsetHours) {
            return std::nullopt;
        }
        std::int64_t offsetMinutes = 0;
        // "+05", "+0530" and "+05:30" all pass, but a colon must be followed by two digits.
        if (!scan.atEnd()) {
            scan.accept(':');
            const auto m = scan.digits(2);
            if (!m) {
                return std::nullopt;
            }
            offsetMinutes = *m;
        }
        if (*offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        const std::int64_t offset = *offsetHours * 3600 + offsetMinutes * 60;
        offsetSeconds = negative ? -offset : offset;
    }
    // Text left over makes the whole input invalid instead of being ignored.
    if (!scan.atEnd()) {
        return std::nullopt;
    }

    std::optional<std::int64_t> seconds;
    if (offsetSeconds) {
        const std::int64_t days =
            daysFromCivil(*year, static_cast<int>(*month), static_cast<int>(*day));
        // A positive offset means the clock is ahead of UTC, so it is subtracted:
        // 1970-01-01T05:30+05:30 gives 19800 - 19800 = 0.
        seconds = days * 86400 + hour * 3600 + minute * 60 + second - *offsetSeconds;
    } else {
        seconds = localToEpochSeconds(*year, static_cast<int>(*month), static_cast<int>(*day),
                                      static_cast<int>(hour), static_cast<int>(minute),
                                      static_cast<int>(second));
    }
    if (!seconds) {
        return std::nullopt;
    }
    // Needed even after the range checks, because six-digit years go up to 999999, far beyond what
    // 64-bit microseconds can hold.
    const auto total = toMicros(*seconds, micros);
    if (!total) {
        return std::nullopt;
    }
    return instantFromEpochMicros(*total);
}

// Microseconds are dropped, so all instants within one second give the same stamp, and a caller
// that needs unique names must add to it. For years 0 to 9999 it has 16 characters and sorts as
// text in time order.
std::string formatCompactUtcStamp(Instant instant) {
    const SplitInstant parts = split(instant);
    const std::int64_t days = (parts.seconds >= 0 ? parts.seconds : parts.seconds - 86399) / 86400;
    const std::int64_t secondOfDay = parts.seconds - days * 86400;
    const Civil date = civilFromDays(days);
    std::string out;
    out.reserve(16);
    appendDigits(out, date.year, 4);
    appendDigits(out, date.month, 2);
    appendDigits(out, date.day, 2);
    out += 'T';
    appendDigits(out, secondOfDay / 3600, 2);
    // Second 25689 of the day gives 7 hours, then 428 % 60 = 8 minutes and 9 seconds: "070809".
    appendDigits(out, secondOfDay / 60 % 60, 2);
    appendDigits(out, secondOfDay % 60, 2);
    out += 'Z';
    return out;
}

}  // namespace corvane
