#include "time/LocalTime.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

namespace corvane {

CivilTime toLocalTime(Instant instant) {
    const CivilTime utc = utcCivilTime(instant);
    const auto epochSeconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count());
    std::tm fields{};
    if (::localtime_r(&epochSeconds, &fields) == nullptr) {
        // Out of the C library's range: the instant's own fields are the closest honest answer.
        return utc;
    }
    CivilTime local;
    local.year = std::int64_t{fields.tm_year} + 1900;
    local.month = fields.tm_mon + 1;
    local.day = fields.tm_mday;
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    local.microsecond = utc.microsecond;
    return local;
}

std::optional<Instant> fromLocalTime(const CivilTime& local, SkippedLocalTime skipped) {
    if (!isValidDate(local.year, local.month, local.day) || local.hour < 0 || local.hour > 23 ||
        local.minute < 0 || local.minute > 59 || local.second < 0 || local.second > 59 ||
        local.microsecond < 0 || local.microsecond > 999'999) {
        return std::nullopt;
    }
    if (local.year - 1900 < INT_MIN + 1 || local.year - 1900 > INT_MAX - 1) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = static_cast<int>(local.year - 1900);
    fields.tm_mon = local.month - 1;
    fields.tm_mday = local.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    fields.tm_sec = local.second;
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    // mktime moves a time inside a gap on by the gap's length.
    if (skipped == SkippedLocalTime::refuse &&
        (fields.tm_hour != local.hour || fields.tm_min != local.minute ||
         fields.tm_mday != local.day)) {
        return std::nullopt;
    }
    return instantFromEpochSeconds(static_cast<std::int64_t>(seconds), local.microsecond);
}

}  // namespace corvane
