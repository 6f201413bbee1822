#include "time/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace corvane {
namespace {

using namespace std::chrono;

// Local conversions follow TZ; a fixed zone with an offset shows that they really convert.
class LocalTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, ConvertsBetweenInstantsAndLocalWallClockTime) {
    const Instant instant{sys_days{2025y / March / 1} + 12h + 5min + 9s + 42us};
    const CivilTime local{2025, 3, 1, 14, 5, 9, 42};
    EXPECT_EQ(toLocalTime(instant), local);
    EXPECT_EQ(fromLocalTime(local), instant);
}

}  // namespace
}  // namespace corvane
