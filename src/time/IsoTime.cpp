/*
 * Turns instants into date-time texts and such texts back into instants. Writing takes the civil
 * fields, in UTC or in the local zone, and lays them out through one shared formatter. Reading has
 * two stages: a cursor first collects the fields and an optional offset without consulting a zone,
 * then resolving turns them into an instant by that offset or by a LocalZone. The strict local
 * reader stops after the first stage and returns bare fields. A text that does not fit gives an
 * empty optional, and a reader must use up the whole text to succeed.
 */
#include "time/IsoTime.h"

#include <string>

#include "time/LocalTime.h"
#include "time/LocalZone.h"

namespace corvane {

namespace {

// Pads on the left with zeros up to the width; a longer value is written in full, never cut.
void appendDigits(std::string& out, std::int64_t value, int width) {
    const std::string digits = std::to_string(value);
    // The comparison guards the unsigned subtraction, which would wrap to a huge count for a value
    // wider than the field.
    if (digits.size() < static_cast<std::size_t>(width)) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out += digits;
}

// "YYYY-MM-DDTHH:MM:SS.mmm", then three more digits when the microseconds are not whole
// milliseconds. Only the year's form differs between the texts.
enum class YearForm : std::uint8_t {
    plainBeyondFourDigits,      // the log: "10000", "-1"
    signedSixBeyondFourDigits,  // the files: "+010000", "-000001"
};

std::string formatCivil(const CivilTime& time, YearForm yearForm) {
    std::string out;
    out.reserve(32);
    if (time.year >= 0 && time.year <= 9999) {
        appendDigits(out, time.year, 4);
    } else if (yearForm == YearForm::plainBeyondFourDigits) {
        out += std::to_string(time.year);
    } else {
        // The sign is written separately so that the zeros fall between it and the digits: year
        // -12 becomes "-000012".
        out += time.year < 0 ? '-' : '+';
        appendDigits(out, time.year < 0 ? -time.year : time.year, 6);
    }
    out += '-';
    appendDigits(out, time.month, 2);
    out += '-';
    appendDigits(out, time.day, 2);
    out += 'T';
    appendDigits(out, time.hour, 2);
    out += ':';
    appendDigits(out, time.minute, 2);
    out += ':';
    appendDigits(out, time.second, 2);
    out += '.';
    appendDigits(out, time.microsecond / 1000, 3);
    // The second group continues the first, so 5007 microseconds give "005" and "007", read
    // together as .005007, while 5000 give just "005".
    if (time.microsecond % 1000 != 0) {
        appendDigits(out, time.microsecond % 1000, 3);
    }
    return out;
}

// A small cursor over the text being read.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ == text_.size(); }
    // The end reads as '\0', which a text may itself contain, so accept and digits also test
    // atEnd.
    char peek() const { return atEnd() ? '\0' : text_[position_]; }
    bool accept(char c) {
        if (atEnd() || peek() != c) {
            return false;
        }
        ++position_;
        return true;
    }
    // Exactly `count` ASCII digits.
    std::optional<std::int64_t> digits(int count) {
        // A failure part-way leaves the cursor after the digits already taken; callers give up
        // then and do not try another form from there.
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (atEnd() || c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
            ++position_;
        }
        return value;
    }
    // One to `maxDigits` digits; the first six make the microseconds, the rest are dropped.
    std::optional<int> fraction(int maxDigits) {
        int micros = 0;
        int count = 0;
        // The whole run of digits is consumed even past the limit, so that the count below can
        // refuse a fraction that is too long.
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            if (count < 6) {
                micros = micros * 10 + (peek() - '0');
            }
            ++count;
            ++position_;
        }
        if (count == 0 || count > maxDigits) {
            return std::nullopt;
        }
        // Scales a short fraction up to microseconds: "5" is read as 5 and multiplied by ten five
        // times to 500000. With six or more digits the loop does nothing, so "1234567" stays
        // 123456.
        for (int i = count; i < 6; ++i) {
            micros *= 10;
        }
        return micros;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// "YYYY-MM-DD" with a valid date; `signedYears` also takes "+YYYYYY" and "-YYYYYY".
bool readDate(Scanner& scan, bool signedYears, CivilTime& time) {
    std::optional<std::int64_t> year;
    // Without a sign exactly four digits are taken, so "10000-01-01" fails at the dash check; a
    // longer year needs the signed form, "+010000-01-01".
    if (signedYears && (scan.peek() == '+' || scan.peek() == '-')) {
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
        return false;
    }
    const auto month = scan.digits(2);
    if (!month || !scan.accept('-')) {
        return false;
    }
    const auto day = scan.digits(2);
    // Two digits always fit an int, so the casts lose nothing before the calendar check.
    if (!day || !isValidDate(*year, static_cast<int>(*month), static_cast<int>(*day))) {
        return false;
    }
    time.year = *year;
    time.month = static_cast<int>(*month);
    time.day = static_cast<int>(*day);
    return true;
}

// Checks upper bounds only, because the fields come from unsigned digit runs and cannot be
// negative. Hour 24 and second 60 are refused.
bool isValidTimeOfDay(const CivilTime& time) {
    return time.hour <= 23 && time.minute <= 59 && time.second <= 59;
}

}  // namespace

std::string formatUtcTimestamp(Instant instant) {
    return formatCivil(utcCivilTime(instant), YearForm::plainBeyondFourDigits) + 'Z';
}

std::string formatLocalIsoTime(Instant instant) {
    return formatCivil(toLocalTime(instant), YearForm::signedSixBeyondFourDigits);
}

std::string formatIsoTime(Instant instant, TimeNotation notation) {
    if (notation == TimeNotation::local) {
        return formatLocalIsoTime(instant);
    }
    // The final "Z" is what makes the reader take the text as UTC; without it the same fields
    // would be read as local time.
    return formatCivil(utcCivilTime(instant), YearForm::signedSixBeyondFourDigits) + 'Z';
}

std::string formatIsoTime(Instant instant, TimeNotation notation, const LocalZone& zone) {
    if (notation == TimeNotation::local) {
        return formatCivil(zone.toLocal(instant), YearForm::signedSixBeyondFourDigits);
    }
    // UTC needs no zone, so the overload without one does the work.
    return formatIsoTime(instant, notation);
}

// The fraction of a second is left out, so two instants within the same second get the same stamp.
std::string formatCompactUtcStamp(Instant instant) {
    const CivilTime time = utcCivilTime(instant);
    std::string out;
    out.reserve(16);
    appendDigits(out, time.year, 4);
    appendDigits(out, time.month, 2);
    appendDigits(out, time.day, 2);
    out += 'T';
    appendDigits(out, time.hour, 2);
    appendDigits(out, time.minute, 2);
    appendDigits(out, time.second, 2);
    out += 'Z';
    return out;
}

std::optional<IsoDateTime> readIsoDateTime(std::string_view text) {
    Scanner scan(text);
    IsoDateTime read;
    CivilTime& time = read.wallClock;
    if (!readDate(scan, true, time)) {
        return std::nullopt;
    }
    // Once a separator is taken, hour and minute are required: a date with a trailing "T" or space
    // is refused.
    if (scan.accept('T') || scan.accept('t') || scan.accept(' ')) {
        const auto hour = scan.digits(2);
        if (!hour || !scan.accept(':')) {
            return std::nullopt;
        }
        const auto minute = scan.digits(2);
        if (!minute) {
            return std::nullopt;
        }
        time.hour = static_cast<int>(*hour);
        time.minute = static_cast<int>(*minute);
        // Seconds and fraction are nested, so a fraction can only follow seconds; parts left out
        // keep their zero.
        if (scan.accept(':')) {
            const auto second = scan.digits(2);
            if (!second) {
                return std::nullopt;
            }
            time.second = static_cast<int>(*second);
            if (scan.accept('.') || scan.accept(',')) {
                const auto micros = scan.fraction(9);
                if (!micros) {
                    return std::nullopt;
                }
                time.microsecond = *micros;
            }
        }
        if (!isValidTimeOfDay(time)) {
            return std::nullopt;
        }
    }

    // Tested outside the time branch, so a date alone may also carry a zone, as in "2025-03-01Z".
    if (scan.accept('Z') || scan.accept('z')) {
        read.utcOffsetSeconds = 0;
    } else if (scan.peek() == '+' || scan.peek() == '-') {
        const bool negative = scan.peek() == '-';
        scan.accept(scan.peek());
        const auto hours = scan.digits(2);
        if (!hours) {
            return std::nullopt;
        }
        std::int64_t minutes = 0;
        if (!scan.atEnd()) {
            // The colon is optional, so the result is ignored. If it is there, minutes must
            // follow: "+01:" is refused.
            scan.accept(':');
            const auto m = scan.digits(2);
            if (!m) {
                return std::nullopt;
            }
            minutes = *m;
        }
        if (*hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        const auto offset = static_cast<std::int32_t>(*hours * 3600 + minutes * 60);
        // Positive means east of UTC. "-05:30" gives 5 * 3600 + 30 * 60 = 19800, stored as -19800.
        read.utcOffsetSeconds = negative ? -offset : offset;
    }
    if (!scan.atEnd()) {
        return std::nullopt;
    }
    return read;
}

std::optional<Instant> resolveIsoDateTime(const IsoDateTime& time) {
    return resolveIsoDateTime(time, LocalZone());
}

// An offset in the text decides alone and the zone is not asked. Otherwise a skipped time still
// gives an instant: where the clock jumps from 02:00 to 03:00, 02:30 is read as 03:30.
std::optional<Instant> resolveIsoDateTime(const IsoDateTime& time, const LocalZone& zone) {
    if (time.utcOffsetSeconds) {
        return instantFromCivil(time.wallClock, *time.utcOffsetSeconds);
    }
    return zone.fromLocal(time.wallClock, SkippedLocalTime::moveOn);
}

std::optional<Instant> parseIsoTime(std::string_view text) {
    const auto read = readIsoDateTime(text);
    if (!read) {
        return std::nullopt;
    }
    return resolveIsoDateTime(*read);
}

std::optional<NotatedInstant> parseNotatedIsoTime(std::string_view text) {
    return parseNotatedIsoTime(text, LocalZone());
}

std::optional<NotatedInstant> parseNotatedIsoTime(std::string_view text, const LocalZone& zone) {
    const auto read = readIsoDateTime(text);
    // An instant is present only if the read succeeded, so the one check below also covers the
    // later use of read.
    const auto instant = read ? resolveIsoDateTime(*read, zone) : std::nullopt;
    if (!instant) {
        return std::nullopt;
    }
    return NotatedInstant{*instant, read->notation()};
}

std::optional<CivilTime> readLocalDateTime(std::string_view text) {
    Scanner scan(text);
    CivilTime time;
    if (!readDate(scan, false, time) || !scan.accept('T')) {
        return std::nullopt;
    }
    const auto hour = scan.digits(2);
    // Each step stays empty once an earlier one fails, so testing the seconds alone proves that
    // hour and minute are present too.
    const auto minute = hour && scan.accept(':') ? scan.digits(2) : std::nullopt;
    const auto second = minute && scan.accept(':') ? scan.digits(2) : std::nullopt;
    if (!second) {
        return std::nullopt;
    }
    time.hour = static_cast<int>(*hour);
    time.minute = static_cast<int>(*minute);
    time.second = static_cast<int>(*second);
    if (scan.accept('.')) {
        // At most six digits here, so nothing is dropped; a seventh makes the text invalid.
        const auto micros = scan.fraction(6);
        if (!micros) {
            return std::nullopt;
        }
        time.microsecond = *micros;
    }
    if (!scan.atEnd() || !isValidTimeOfDay(time)) {
        return std::nullopt;
    }
    return time;
}

}  // namespace corvane
