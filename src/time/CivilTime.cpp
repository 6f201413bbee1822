/*
 * Converts between instants and Gregorian calendar fields by way of a day count in which
 * 1970-01-01 is day 0. One direction floors microseconds to seconds and then days before splitting
 * the day into a date; the other turns the date into days, adds the time of day and subtracts the
 * UTC offset. Divisions of possibly negative values round down, so times before 1970 land on the
 * right day.
 */
#include "time/CivilTime.h"

#include <cstdlib>

namespace corvane {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// Far beyond the years an Instant reaches, close enough that the day arithmetic never overflows.
constexpr std::int64_t kYearLimit = std::int64_t{1} << 40;

constexpr bool isLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The floor of a / b for b > 0, for every a.
constexpr std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero, so a negative remainder means one step too high: -1 / 86400
    // gives 0, corrected to -1.
    const std::int64_t quotient = a / b;
    return a % b < 0 ? quotient - 1 : quotient;
}

}  // namespace

bool isValidDate(std::int64_t year, int month, int day) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const int inMonth = month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
    return day <= inMonth;
}

// H. Hinnant's algorithms.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDivide(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // Years start in March here, which puts the leap day last, where it shifts no other month. The
    // 153-based term counts the days before the month: 0 for March, 31 for April, 61 for May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilTime civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters only on the era's
    // final day: 146096 becomes 145999, year 399 instead of 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime civil;
    civil.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    civil.year = yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0);
    return civil;
}

CivilTime utcCivilTime(Instant instant) {
    const std::int64_t micros = epochMicros(instant);
    const std::int64_t seconds = floorDivide(micros, kMicrosPerSecond);
    const std::int64_t days = floorDivide(seconds, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds - days * kSecondsPerDay;
    CivilTime civil = civilFromDays(days);
    civil.hour = static_cast<int>(secondOfDay / 3600);
    civil.minute = static_cast<int>(secondOfDay / 60 % 60);
    civil.second = static_cast<int>(secondOfDay % 60);
    // The remainder rather than micros - seconds * 1e6: for the earliest instants that product
    // leaves the 64-bit range.
    const std::int64_t remainder = micros % kMicrosPerSecond;
    // At -1 microsecond the seconds floor to -1, so this must be 999999, giving 23:59:59.999999 on
    // 1969-12-31.
    civil.microsecond = static_cast<int>(remainder < 0 ? remainder + kMicrosPerSecond : remainder);
    return civil;
}

// Leaves out the microseconds and checks no field: January 32 counts as February 1.
std::int64_t secondsFromCivil(const CivilTime& time) {
    return daysFromCivil(time.year, time.month, time.day) * kSecondsPerDay +
           std::int64_t{time.hour} * 3600 + std::int64_t{time.minute} * 60 + time.second;
}

std::optional<Instant> instantFromCivil(const CivilTime& time, std::int64_t utcOffsetSeconds) {
    if (std::llabs(time.year) > kYearLimit || std::llabs(utcOffsetSeconds) > kSecondsPerDay) {
        return std::nullopt;
    }
    // A zone ahead of UTC has a positive offset: 02:00 at 7200 is 00:00 UTC.
    return instantFromEpochSeconds(secondsFromCivil(time) - utcOffsetSeconds, time.microsecond);
}

}  // namespace corvane
