#include "time/LocalZone.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "time/IsoTime.h"

// The program runs in the test zone (see support/TestTimeZone.h): Central European time, which
// springs forward on 2025-03-30 at 02:00 and falls back on 2025-10-26 at 03:00.
namespace corvane {
namespace {

using namespace std::chrono;

Instant utc(std::string_view text) {
    const auto read = readIsoDateTime(text);
    EXPECT_TRUE(read && read->utcOffsetSeconds) << text;
    return *resolveIsoDateTime(*read);
}

CivilTime wallClock(std::string_view text) {
    const auto read = readIsoDateTime(text);
    EXPECT_TRUE(read && !read->utcOffsetSeconds) << text;
    return read->wallClock;
}

TEST(LocalZoneTest, LocalTimesAroundBothChangesOfTheYear) {
    const struct {
        const char* local;
        std::optional<const char*> refused;  // the instant when skipped times are refused
        const char* movedOn;                 // the instant when they are moved on
    } cases[] = {
        {"2025-01-15T12:00:00", "2025-01-15T11:00:00Z", "2025-01-15T11:00:00Z"},
        {"2025-07-01T12:00:00.250", "2025-07-01T10:00:00.250Z", "2025-07-01T10:00:00.250Z"},
        // Spring: 02:00-03:00 never shows; a time in it moves on by the hour.
        {"2025-03-30T01:59:59", "2025-03-30T00:59:59Z", "2025-03-30T00:59:59Z"},
        {"2025-03-30T02:00:00", std::nullopt, "2025-03-30T01:00:00Z"},
        {"2025-03-30T02:30:00", std::nullopt, "2025-03-30T01:30:00Z"},
        {"2025-03-30T02:59:59.999999", std::nullopt, "2025-03-30T01:59:59.999999Z"},
        {"2025-03-30T03:00:00", "2025-03-30T01:00:00Z", "2025-03-30T01:00:00Z"},
        // Autumn: 02:00-03:00 shows twice; the first time counts.
        {"2025-10-26T01:59:59", "2025-10-25T23:59:59Z", "2025-10-25T23:59:59Z"},
        {"2025-10-26T02:00:00", "2025-10-26T00:00:00Z", "2025-10-26T00:00:00Z"},
        {"2025-10-26T02:45:00", "2025-10-26T00:45:00Z", "2025-10-26T00:45:00Z"},
        {"2025-10-26T03:00:00", "2025-10-26T02:00:00Z", "2025-10-26T02:00:00Z"},
    };
    // One zone for all, in the order given and back again: a remembered hour must not leak
    // into the next time.
    const LocalZone zone;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        order.push_back(i);
    }
    for (std::size_t i = std::size(cases); i-- > 0;) {
        order.push_back(i);
    }
    for (const std::size_t i : order) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.local);
        const CivilTime local = wallClock(c.local);
        const auto refused = zone.fromLocal(local, SkippedLocalTime::refuse);
        EXPECT_EQ(refused, c.refused ? std::optional<Instant>(utc(*c.refused)) : std::nullopt);
        EXPECT_EQ(zone.fromLocal(local, SkippedLocalTime::moveOn), utc(c.movedOn));
        EXPECT_EQ(fromLocalTime(local, SkippedLocalTime::moveOn), utc(c.movedOn));
    }
}

// Every few minutes of a year, through both changes, one zone gives the C library's local
// fields, and reading them back gives the instant (the earlier one where the hour repeats).
TEST(LocalZoneTest, AgreesWithTheCLibraryOverAWholeYear) {
    const LocalZone zone;
    const Instant start = utc("2025-01-01T00:00:00Z");
    const Instant end = utc("2026-01-01T00:00:00Z");
    const Instant repeatedFrom = utc("2025-10-26T01:00:00Z");
    const Instant repeatedTo = utc("2025-10-26T02:00:00Z");
    for (Instant at = start; at < end; at += minutes(7) + seconds(13) + microseconds(17)) {
        const CivilTime local = zone.toLocal(at);
        ASSERT_EQ(local, toLocalTime(at)) << formatUtcTimestamp(at);
        const Instant expected = at >= repeatedFrom && at < repeatedTo ? at - hours(1) : at;
        ASSERT_EQ(zone.fromLocal(local), expected) << formatUtcTimestamp(at);
    }
}

TEST(LocalZoneTest, ImpossibleAndOutOfRangeTimesAreNone) {
    const LocalZone zone;
    CivilTime february30 = wallClock("2025-02-28T10:00:00");
    february30.day = 30;
    CivilTime hour24 = wallClock("2025-02-28T10:00:00");
    hour24.hour = 24;
    CivilTime farFuture = wallClock("2025-02-28T10:00:00");
    farFuture.year = 9'000'000'000'000;
    for (const CivilTime& time : {february30, hour24, farFuture}) {
        EXPECT_EQ(zone.fromLocal(time, SkippedLocalTime::moveOn), std::nullopt) << time.year;
    }
}

}  // namespace
}  // namespace corvane
