/*
 * Pins down the text forms of times: what the formatters write, which texts parseIsoTime,
 * readIsoDateTime and readLocalDateTime take or refuse, and that written texts read back
 * unchanged. Many cases describe one moment, kUtcSeconds, seen as 13:05:09 UTC and 14:05:09 local.
 * The local texts hold only when the process runs in the zone of kTestTimeZone, which must be set
 * before the first test.
 */
#include "time/IsoTime.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/TestTimeZone.h"

namespace corvane {
namespace {

using namespace std::chrono;

// 2025-03-01T13:05:09Z, i.e. 14:05:09 in the test zone (CET, winter time).
constexpr std::int64_t kUtcSeconds = 1740834309;

Instant utc(std::int64_t seconds, std::int64_t micros = 0) {
    return instantFromEpochMicros(seconds * 1'000'000 + micros);
}

// The fraction has three digits when the microseconds are whole milliseconds, 0 included, and six
// otherwise: 123000 gives .123, and 7 gives .000007.
TEST(IsoTimeFormat, WritesLocalTimeWithMillisecondsAndMicrosecondsOnlyWhenNotZero) {
    EXPECT_EQ(formatLocalIsoTime(utc(kUtcSeconds, 123456)), "2025-03-01T14:05:09.123456");
    EXPECT_EQ(formatLocalIsoTime(utc(kUtcSeconds, 123000)), "2025-03-01T14:05:09.123");
    EXPECT_EQ(formatLocalIsoTime(utc(kUtcSeconds)), "2025-03-01T14:05:09.000");
    EXPECT_EQ(formatLocalIsoTime(utc(kUtcSeconds, 7)), "2025-03-01T14:05:09.000007");
    // Summer time is two hours ahead.
    EXPECT_EQ(formatLocalIsoTime(utc(1751371200)), "2025-07-01T14:00:00.000");
    // Before the epoch the fraction still counts up from the whole second below.
    EXPECT_EQ(formatLocalIsoTime(instantFromEpochMicros(-1)), "1970-01-01T00:59:59.999999");
}

TEST(IsoTimeFormat, LogTimesAreUtcWithMillisecondsAndMicrosecondsOnlyWhenSet) {
    // The same moment as kUtcSeconds, built from calendar parts so that the expected UTC texts can
    // be read off it.
    const Instant base{sys_days{2025y / March / 1} + 13h + 5min + 9s};
    struct Case {
        Instant instant;
        const char* text;
    };
    const Case cases[] = {
        {base + 123456us, "2025-03-01T13:05:09.123456Z"},
        {base + 123000us, "2025-03-01T13:05:09.123Z"},
        {base, "2025-03-01T13:05:09.000Z"},
        {base + 1us, "2025-03-01T13:05:09.000001Z"},
        {Instant{} - 1us, "1969-12-31T23:59:59.999999Z"},
        {Instant{sys_days{987y / July / 4}}, "0987-07-04T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatUtcTimestamp(c.instant), c.text);
    }
}

TEST(IsoTimeFormat, CompactUtcStampIgnoresTheLocalZone) {
    // The 123 milliseconds are dropped, and the hour is 13, not the local 14.
    EXPECT_EQ(formatCompactUtcStamp(utc(kUtcSeconds, 123000)), "20250301T130509Z");
    EXPECT_EQ(formatCompactUtcStamp(utc(0)), "19700101T000000Z");
}

struct ParseCase {
    const char* text;
    std::optional<std::int64_t> micros;  // since the epoch; none when the text must be refused
};

class IsoTimeParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IsoTimeParseTest, ReadsTheAcceptedFormsAndRefusesTheRest) {
    const auto parsed = parseIsoTime(GetParam().text);
    if (!GetParam().micros) {
        // The streamed text is evaluated only when the expectation fails, and then parsed holds a
        // value to dereference.
        EXPECT_FALSE(parsed.has_value()) << formatLocalIsoTime(*parsed);
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(epochMicros(*parsed), *GetParam().micros);
}

constexpr std::int64_t kBase = kUtcSeconds * 1'000'000;

// Texts without an offset are read as local time, so 14:05:09 and 13:05:09Z both mean kBase. A
// given offset is subtracted: 15:05:09+02:00 and 12:05:09-0100 are both 13:05:09 UTC. Missing
// seconds count as 0, hence 9 s less for 14:05, and a date alone means local midnight, 50709 s
// before kBase.
INSTANTIATE_TEST_SUITE_P(
    Forms, IsoTimeParseTest,
    ::testing::Values(
        ParseCase{"2025-03-01T14:05:09.123456", kBase + 123456},
        ParseCase{"2025-03-01T14:05:09.123", kBase + 123000},
        ParseCase{"2025-03-01T13:05:09.123Z", kBase + 123000},
        ParseCase{"2025-03-01T13:05:09.123456z", kBase + 123456},
        ParseCase{"2025-03-01 14:05:09", kBase}, ParseCase{"2025-03-01T14:05", kBase - 9'000'000},
        ParseCase{"2025-03-01T15:05:09+02:00", kBase}, ParseCase{"2025-03-01T12:05:09-0100", kBase},
        ParseCase{"2025-03-01T14:05:09+01", kBase},
        ParseCase{"2025-03-01T14:05:09.1234569", kBase + 123456},  // cut, not rounded
        ParseCase{"2025-03-01", kBase - (14 * 3600 + 5 * 60 + 9) * 1'000'000LL},
        ParseCase{"2024-02-29T00:00:00Z", 1709164800LL * 1'000'000},
        ParseCase{"+012025-03-01T13:05:09Z", 317310354309LL * 1'000'000},
        ParseCase{"2023-02-29T00:00:00", std::nullopt},
        ParseCase{"2025-13-01T00:00:00", std::nullopt},
        ParseCase{"2025-03-01T24:00:00", std::nullopt},
        ParseCase{"2025-03-01T14:05:60", std::nullopt},
        ParseCase{"2025-3-01T14:05:09", std::nullopt},
        ParseCase{"2025-03-01T14:05:09.", std::nullopt},
        ParseCase{"2025-03-01T14:05:09 ", std::nullopt},
        ParseCase{"2025-03-01T14:05:09+25:00", std::nullopt},
        ParseCase{"2025-03-01T14:05:09Zjunk", std::nullopt}, ParseCase{"", std::nullopt},
        ParseCase{"yesterday", std::nullopt},
        ParseCase{"+999999-12-31T23:59:59Z", std::nullopt}),  // beyond 64-bit microseconds
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        // gtest takes only letters, digits and underscores in these names, so the index is used
        // instead of the text.
        return "case" + std::to_string(param.index);
    });

TEST(IsoTimeRoundTrip, EveryWrittenFormReadsBackToTheSameMicrosecond) {
    // The texts carry no offset, so reading them back depends on the same local zone. No sample
    // falls in the autumn hour that occurs twice, where one text would mean two instants.
    const std::int64_t samples[] = {
        kBase + 123456, kBase, -1, -86'400'000'001, 0,
        // Far ends of the model's range, written with six-digit years.
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() + 1,
        253402300799999999,  // 9999-12-31T23:59:59.999999Z, local is already year 10000
    };
    for (const std::int64_t micros : samples) {
        const std::string text = formatLocalIsoTime(instantFromEpochMicros(micros));
        const auto parsed = parseIsoTime(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(epochMicros(*parsed), micros) << text;
    }
}

TEST(IsoTimeRead, KeepsWhetherATimeWasLocalOrHadAnOffsetBeforeAnyZoneIsAsked) {
    // One wall clock serves all three texts, as the offset is kept beside it and not applied:
    // nullopt for none, 0 for Z, and -(3600 + 1800) = -5400 seconds for -01:30.
    const CivilTime wallClock{2025, 3, 1, 14, 5, 9, 123000};
    EXPECT_EQ(readIsoDateTime("2025-03-01T14:05:09.123"), (IsoDateTime{wallClock, std::nullopt}));
    EXPECT_EQ(readIsoDateTime("2025-03-01T14:05:09.123Z"), (IsoDateTime{wallClock, 0}));
    EXPECT_EQ(readIsoDateTime("2025-03-01T14:05:09.123-01:30"), (IsoDateTime{wallClock, -5400}));
}

TEST(IsoTimeRead, TheCommandLineFormIsStrictLocalTimeWithUpToSixFractionDigits) {
    EXPECT_EQ(readLocalDateTime("2025-03-01T14:05:09"), (CivilTime{2025, 3, 1, 14, 5, 9}));
    // The digits are a decimal fraction, so .5 is 500000 microseconds, not 5.
    EXPECT_EQ(readLocalDateTime("2025-03-01T14:05:09.5"),
              (CivilTime{2025, 3, 1, 14, 5, 9, 500000}));
    // Stricter than parseIsoTime, which takes the first two of these texts and cuts a seventh
    // fraction digit instead of refusing it.
    for (const char* refused :
         {"2025-03-01T14:05", "2025-03-01 14:05:09", "2025-03-01T14:05:09Z", "2025-03-01T14:05:09.",
          "2025-03-01T14:05:09.1234567", "2025-02-29T14:05:09", "+002025-03-01T14:05:09",
          "2025-03-01T24:00:00"}) {
        EXPECT_FALSE(readLocalDateTime(refused).has_value()) << refused;
    }
}

}  // namespace
}  // namespace corvane
