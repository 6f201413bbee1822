/*
 * Checks the small mappers that turn one dynamic value into a whole number, an instant, a map, a
 * list of texts or a flag. None of them fails on a value of the wrong kind or out of range; each
 * gives a fallback, an empty container, no instant or false.
 */
#include "native/MacOSNativeValueMappers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// The fallback 9 differs from every input, so a 9 can only mean that the value was refused. That
// holds for the text "7" too, which is not parsed.
TEST(MacOSNativeValueMappersTest, IntValueRoundsHalvesAwayAndFallsBackForEverythingElse) {
    EXPECT_EQ(macOSIntValue(Value(2.5)), 3);
    EXPECT_EQ(macOSIntValue(Value(-2.5)), -3);
    EXPECT_EQ(macOSIntValue(Value(1.0e9)), 1000000000);
    EXPECT_EQ(macOSIntValue(Value(12)), 12);
    EXPECT_EQ(macOSIntValue(Value("7"), 9), 9);
    EXPECT_EQ(macOSIntValue(Value(std::numeric_limits<double>::quiet_NaN()), 9), 9);
    EXPECT_EQ(macOSIntValue(Value(-std::numeric_limits<double>::infinity()), 9), 9);
    EXPECT_EQ(macOSIntValue(Value(1e300), 9), 9);
    EXPECT_EQ(macOSIntValue(Value(true), 9), 9);
}

// Rounding to whole milliseconds comes before the conversion: 2.5 gives 3 ms and so 3000
// microseconds. Zero is a valid time, but a negative one gives none.
TEST(MacOSNativeValueMappersTest, EpochMillisecondsGiveUtcInstantsOrNothing) {
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value(0)), instantFromEpochMicros(0));
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value(1700000000123)),
              instantFromEpochMicros(1700000000123000));
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value(2.5)), instantFromEpochMicros(3000));
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value()), std::nullopt);
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value(-5)), std::nullopt);
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value("1000")), std::nullopt);
    // More milliseconds than microseconds can count: no time rather than an overflowed one.
    EXPECT_EQ(macOSDateTimeFromEpochMs(Value(std::numeric_limits<std::int64_t>::max() / 10)),
              std::nullopt);
}

TEST(MacOSNativeValueMappersTest, MapsListsAndBooleans) {
    EXPECT_EQ(macOSMapValue(Value(Map{{"a", 1}})), (Map{{"a", 1}}));
    EXPECT_EQ(macOSMapValue(Value("a")), Map());
    // Elements that are not text are skipped and the rest keep their order. A lone text is not
    // taken as a list of one.
    EXPECT_EQ(macOSStringListValue(Value(List{Value("mov"), Value(1), Value(), Value("mp4")})),
              (std::vector<std::string>{"mov", "mp4"}));
    EXPECT_TRUE(macOSStringListValue(Value("mp4")).empty());
    EXPECT_TRUE(macOSIsTrue(Value(true)));
    for (const Value& notTrue : {Value(false), Value(1), Value("true"), Value()}) {
        EXPECT_FALSE(macOSIsTrue(notTrue)) << notTrue;
    }
}

}  // namespace
}  // namespace corvane
