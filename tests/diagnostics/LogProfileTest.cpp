/*
 * Pins the limits that logProfileSettings returns for each of the three profiles, and the log file
 * names built from a profile and a start time.
 */
#include "diagnostics/LogProfile.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono;

TEST(LogProfileTest, SettingsPerProfile) {
    struct Case {
        LogProfile profile;
        std::size_t history;
        std::uint64_t bytes;
        int files;
    };
    // The byte limits are whole mebibytes: 1 for release, 10 for support and 20 for development.
    const Case cases[] = {
        {LogProfile::release, 100, 1048576, 2},
        {LogProfile::support, 2000, 10485760, 5},
        {LogProfile::development, 5000, 20971520, 5},
    };
    for (const auto& c : cases) {
        const auto settings = logProfileSettings(c.profile);
        EXPECT_EQ(settings.historyCapacity, c.history) << logProfileName(c.profile);
        EXPECT_EQ(settings.maxFileBytes, c.bytes) << logProfileName(c.profile);
        EXPECT_EQ(settings.rotatedFiles, c.files) << logProfileName(c.profile);
    }
}

TEST(LogProfileTest, FileNamesCarryTheLocalStartStampExceptForRelease) {
    const CivilTime start{2025, 3, 1, 14, 5, 9};
    EXPECT_EQ(logFileName(LogProfile::release, start), "corvane-release.log");
    EXPECT_EQ(logFileName(LogProfile::support, start), "corvane-support-20250301-140509.log");
    EXPECT_EQ(logFileName(LogProfile::development, start),
              "corvane-development-20250301-140509.log");
    // The year is written without padding, so 999 gives a stamp one character shorter, while the
    // other fields take two digits.
    EXPECT_EQ(logStartStamp(CivilTime{999, 12, 31, 23, 59, 59}), "9991231-235959");
    // Time fields left out of the initializer count as zero, hence "000000".
    EXPECT_EQ(logStartStamp(CivilTime{2030, 1, 2}), "20300102-000000");
}

}  // namespace
}  // namespace corvane
