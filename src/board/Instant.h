#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace corvane {

// The one time type of the board model: a point in time with microsecond resolution, counted
// from the Unix epoch. Instants come from the local system clock (std::chrono::system_clock) and
// are shown and written as local wall-clock times; the epoch count itself carries no zone.
// Ages and lifetimes are compared in whole microseconds, which is what this resolution gives.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// A span of time in whole microseconds: ages, lifetimes and durations of the model.
using Duration = std::chrono::microseconds;

constexpr std::int64_t epochMicros(Instant instant) {
    return instant.time_since_epoch().count();
}

constexpr Instant instantFromEpochMicros(std::int64_t micros) {
    return Instant{Duration{micros}};
}

// The instant of a system-clock reading, rounded down to the microsecond (also before the epoch).
inline Instant instantFromSystemTime(std::chrono::system_clock::time_point time) {
    return std::chrono::floor<Duration>(time);
}

// `later - earlier`, saturated at the int64 range instead of overflowing, so that instants read
// from files at the far ends of the range still give a usable age.
constexpr Duration elapsedBetween(Instant earlier, Instant later) {
    const std::int64_t a = epochMicros(later);
    const std::int64_t b = epochMicros(earlier);
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b > 0 ? Duration{std::numeric_limits<std::int64_t>::min()}
                     : Duration{std::numeric_limits<std::int64_t>::max()};
    }
    return Duration{difference};
}

}  // namespace corvane
