#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvane {

// The one time type of the application: a point in time with microsecond resolution, counted
// from the Unix epoch. Instants come from the system clock (see Clock.h); the epoch count
// carries no zone: local or UTC is only how an instant is written (see IsoTime.h). Ages and
// lifetimes are compared in whole microseconds, which is what this resolution gives.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// A span of time in whole microseconds: ages, lifetimes and durations.
using Duration = std::chrono::microseconds;

constexpr std::int64_t epochMicros(Instant instant) {
    return instant.time_since_epoch().count();
}

constexpr Instant instantFromEpochMicros(std::int64_t micros) {
    return Instant{Duration{micros}};
}

// `seconds` whole seconds and `micros` (0..999999) after the epoch; none beyond the range.
constexpr std::optional<Instant> instantFromEpochSeconds(std::int64_t seconds,
                                                         std::int64_t micros) {
    // Below zero the sum is formed from the next whole second down, so that the lowest instants
    // do not overflow on the way.
    if (seconds < 0 && micros > 0) {
        seconds += 1;
        micros -= 1'000'000;
    }
    std::int64_t scaled = 0;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000}, &scaled) ||
        __builtin_add_overflow(scaled, micros, &total)) {
        return std::nullopt;
    }
    return instantFromEpochMicros(total);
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
