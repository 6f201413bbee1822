/*
 * Gives each log profile its name, its limits and the name of its log file. The release profile
 * has one fixed file name, so every run uses the same one; the other profiles put their name and
 * the local start time into it, so runs started in different seconds get different names.
 */
#include "app/diagnostics/LogProfile.h"

namespace corvane {
namespace {

std::string twoDigits(long long value) {
    const auto v = static_cast<unsigned>(value);
    return {static_cast<char>('0' + (v / 10) % 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string_view logProfileName(LogProfile profile) {
    switch (profile) {
        case LogProfile::release:
            return "release";
        case LogProfile::support:
            return "support";
        case LogProfile::development:
            return "development";
    }
    // Reached only by a value outside the enumeration, which is named like release;
    // logProfileSettings falls back to the same profile.
    return "release";
}

LogProfileSettings logProfileSettings(LogProfile profile) {
    switch (profile) {
        case LogProfile::release:
            return {100, 1048576, 2};
        case LogProfile::support:
            return {2000, 10485760, 5};
        case LogProfile::development:
            return {5000, 20971520, 5};
    }
    return {100, 1048576, 2};
}

// Month, day and time have two digits each, so stamps with four-digit years sort by time as text:
// 13:05:09 on 1 March 2025 gives "20250301-130509".
std::string logStartStamp(std::chrono::local_seconds start) {
    const auto day = std::chrono::floor<std::chrono::days>(start);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{start - day};
    return std::to_string(static_cast<int>(date.year())) +
           twoDigits(static_cast<unsigned>(date.month())) +
           twoDigits(static_cast<unsigned>(date.day())) + "-" + twoDigits(time.hours().count()) +
           twoDigits(time.minutes().count()) + twoDigits(time.seconds().count());
}

std::string logFileName(LogProfile profile, std::chrono::local_seconds start) {
    if (profile == LogProfile::release) {
        return "corvane-release.log";
    }
    return "corvane-" + std::string(logProfileName(profile)) + "-" + logStartStamp(start) + ".log";
}

}  // namespace corvane
