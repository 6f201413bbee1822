/*
 * Converts single values between instants and local wall-clock fields. One direction asks the C
 * library directly; the other builds a LocalZone for each call.
 */
#include "time/LocalTime.h"

#include <chrono>
#include <ctime>

#include "time/LocalZone.h"

namespace corvane {

CivilTime toLocalTime(Instant instant) {
    const CivilTime utc = utcCivilTime(instant);
    // Rounds down, not toward zero: half a second before the epoch becomes second -1 plus 500000
    // microseconds.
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
    return LocalZone().fromLocal(local, skipped);
}

}  // namespace corvane
