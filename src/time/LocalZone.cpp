#include "time/LocalZone.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace corvane {
namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kDaySeconds = 86400;
// Beyond this the seconds of a local time leave what time_t and the day arithmetic hold safely;
// the C library places no zone there either.
constexpr std::int64_t kLocalYearLimit = 2'000'000'000;

std::int64_t floorQuotient(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

LocalZone::LocalZone() {
    ::tzset();
}

std::optional<std::int64_t> LocalZone::offsetAt(std::int64_t utcSeconds) const {
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm fields{};
    if (::localtime_r(&seconds, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields.tm_gmtoff;
}

CivilTime LocalZone::toLocal(Instant instant) const {
    const std::int64_t micros = epochMicros(instant);
    const std::int64_t seconds = floorQuotient(micros, 1'000'000);
    const std::int64_t hour = floorQuotient(seconds, kSecondsPerHour) * kSecondsPerHour;
    if (utcHour_ != hour) {
        // Zones change their offset at most once an hour: the same offset at both ends holds
        // for the whole hour.
        const auto first = offsetAt(hour);
        const auto last = offsetAt(hour + kSecondsPerHour - 1);
        if (!first || first != last) {
            return toLocalTime(instant);
        }
        utcHour_ = hour;
        utcHourOffset_ = *first;
    }
    // The remainder is taken directly: seconds × 10^6 may leave the 64-bit range.
    const std::int64_t remainder = micros % 1'000'000;
    const std::optional<Instant> shifted = instantFromEpochSeconds(
        seconds + utcHourOffset_, remainder < 0 ? remainder + 1'000'000 : remainder);
    if (!shifted) {
        return toLocalTime(instant);
    }
    return utcCivilTime(*shifted);
}

std::optional<LocalZone::Resolved> LocalZone::resolve(std::int64_t localSeconds,
                                                      SkippedLocalTime skipped) const {
    // Every offset that can apply to a local time is in force within a day of it.
    const auto before = offsetAt(localSeconds - kDaySeconds);
    const auto after = offsetAt(localSeconds + kDaySeconds);
    const auto near = before ? offsetAt(localSeconds - *before) : std::nullopt;
    if (!before || !after || !near) {
        return std::nullopt;
    }
    std::array<std::int64_t, 3> candidates{*before, *after, *near};
    std::optional<Resolved> found;
    int matches = 0;
    std::sort(candidates.begin(), candidates.end());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0 && candidates[i] == candidates[i - 1]) {
            continue;
        }
        const std::int64_t utc = localSeconds - candidates[i];
        if (offsetAt(utc) != candidates[i]) {
            continue;
        }
        ++matches;
        // The larger offset gives the earlier instant: the first time the clock shows it.
        found = Resolved{utc, candidates[i], false};
    }
    if (found) {
        found->unique = matches == 1;
        return found;
    }
    if (skipped == SkippedLocalTime::refuse) {
        return std::nullopt;
    }
    // Skipped: read with the offset from before the clock sprang forward, which lands past the
    // gap by as much as the time was into it.
    return Resolved{localSeconds - *before, *before, false};
}

std::optional<Instant> LocalZone::fromLocal(const CivilTime& local,
                                            SkippedLocalTime skipped) const {
    if (!isValidDate(local.year, local.month, local.day) || local.hour < 0 || local.hour > 23 ||
        local.minute < 0 || local.minute > 59 || local.second < 0 || local.second > 59 ||
        local.microsecond < 0 || local.microsecond > 999'999 || local.year > kLocalYearLimit ||
        local.year < -kLocalYearLimit) {
        return std::nullopt;
    }
    const std::int64_t localSeconds = secondsFromCivil(local);
    const std::int64_t hour = localSeconds - std::int64_t{local.minute} * 60 - local.second;
    if (localHour_ != hour) {
        const auto first = resolve(hour, skipped);
        const auto last = resolve(hour + kSecondsPerHour - 1, skipped);
        if (!first || !last || !first->unique || !last->unique ||
            first->offsetSeconds != last->offsetSeconds) {
            const auto alone = resolve(localSeconds, skipped);
            return alone ? instantFromEpochSeconds(alone->utcSeconds, local.microsecond)
                         : std::nullopt;
        }
        localHour_ = hour;
        localHourOffset_ = first->offsetSeconds;
    }
    return instantFromEpochSeconds(localSeconds - localHourOffset_, local.microsecond);
}

}  // namespace corvane
