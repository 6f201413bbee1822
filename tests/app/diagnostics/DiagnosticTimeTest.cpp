/*
 * Checks the UTC text of diagnostic timestamps against a table, then converts one instant to local
 * wall-clock time and back. The local test runs in a fixture that swaps the process's TZ variable
 * and restores it afterwards.
 */
#include "app/diagnostics/DiagnosticTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace corvane {
namespace {

using namespace std::chrono;

TEST(DiagnosticTimeTest, FormatsUtcWithMillisecondsAndMicrosecondsOnlyWhenSet) {
    const DiagnosticTimestamp base{sys_days{2025y / March / 1} + 13h + 5min + 9s};
    struct Case {
        DiagnosticTimestamp instant;
        const char* text;
    };
    // The instant one microsecond before the epoch must round down to the previous second, giving
    // 23:59:59 plus .999999 and not a negative fraction. Year 987 is padded to four digits.
    const Case cases[] = {
        {base + 123456us, "2025-03-01T13:05:09.123456Z"},
        {base + 123000us, "2025-03-01T13:05:09.123Z"},
        {base, "2025-03-01T13:05:09.000Z"},
        {base + 1us, "2025-03-01T13:05:09.000001Z"},
        {DiagnosticTimestamp{} - 1us, "1969-12-31T23:59:59.999999Z"},
        {DiagnosticTimestamp{sys_days{987y / July / 4}}, "0987-07-04T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatUtcTimestamp(c.instant), c.text);
    }
}

// Local conversions follow TZ; a fixed zone with an offset shows that they really convert.
class LocalTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv.
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
        }
        ::setenv("TZ", "UTC-2", 1);  // POSIX sign: two hours east of UTC
        ::tzset();
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    // Empty means TZ was unset, which TearDown restores with unsetenv.
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, ConvertsBetweenInstantsAndLocalWallClockTime) {
    const DiagnosticTimestamp instant{sys_days{2025y / March / 1} + 12h + 5min + 9s + 42us};
    const LocalTimestamp local{local_days{2025y / March / 1} + 14h + 5min + 9s + 42us};
    EXPECT_EQ(toLocalTime(instant), local);
    EXPECT_EQ(fromLocalTime(local), instant);
}

}  // namespace
}  // namespace corvane
