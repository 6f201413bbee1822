/*
 * Maps a profile to its name, its limits and its log file name. A value outside the enumeration
 * gets the release name and limits.
 */
#include "diagnostics/LogProfile.h"

namespace corvane {
namespace {

// Keeps the last two decimal digits: 5 gives "05" and 123 gives "23".
std::string twoDigits(int value) {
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

std::string logStartStamp(const CivilTime& start) {
    return std::to_string(start.year) + twoDigits(start.month) + twoDigits(start.day) + "-" +
           twoDigits(start.hour) + twoDigits(start.minute) + twoDigits(start.second);
}

// The release name is a literal, so changing logProfileName does not rename that file, whereas the
// other profiles carry their name and start stamp, as in "corvane-support-20250301-140509.log".
std::string logFileName(LogProfile profile, const CivilTime& start) {
    if (profile == LogProfile::release) {
        return "corvane-release.log";
    }
    return "corvane-" + std::string(logProfileName(profile)) + "-" + logStartStamp(start) + ".log";
}

}  // namespace corvane
