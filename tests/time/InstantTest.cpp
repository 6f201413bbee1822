/*
 * Checks how Instant conversions round and how differences behave at the ends of the 64-bit range.
 */
#include "time/Instant.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Limits = std::numeric_limits<std::int64_t>;

TEST(InstantTest, SystemTimeRoundsDownToTheMicrosecondOnBothSidesOfTheEpoch) {
    const std::chrono::system_clock::time_point epoch{};
    EXPECT_EQ(epochMicros(instantFromSystemTime(epoch + 1999ns)), 1);
    // Truncating toward zero would give 0 here.
    EXPECT_EQ(epochMicros(instantFromSystemTime(epoch - 1ns)), -1);
}

TEST(InstantTest, ElapsedTimeSaturatesInsteadOfOverflowing) {
    const Instant earliest = instantFromEpochMicros(Limits::min());
    const Instant latest = instantFromEpochMicros(Limits::max());
    // The true distance is 2^64 - 1 microseconds, too large for the signed count.
    EXPECT_EQ(elapsedBetween(earliest, latest).count(), Limits::max());
    EXPECT_EQ(elapsedBetween(latest, earliest).count(), Limits::min());
    // Second minus first: -3 - 5 = -8.
    EXPECT_EQ(elapsedBetween(instantFromEpochMicros(5), instantFromEpochMicros(-3)).count(), -8);
}

}  // namespace
}  // namespace corvane
