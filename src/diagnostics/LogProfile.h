#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "time/CivilTime.h"

namespace corvane {

// How much the application records about itself. The order matters: support and development
// rank above release.
enum class LogProfile { release, support, development };

struct LogProfileSettings {
    std::size_t historyCapacity;  // events kept in memory
    std::uint64_t maxFileBytes;   // the active file is rotated once it reaches this size
    int rotatedFiles;             // numbered files (.1 newest .. .N oldest) kept beside it
};

std::string_view logProfileName(LogProfile profile);
LogProfileSettings logProfileSettings(LogProfile profile);

// "20250301-140509" for 2025-03-01 14:05:09 local time (year unpadded, the rest two digits;
// the fraction of the second is left out).
std::string logStartStamp(const CivilTime& start);
// Release appends to one file across runs; support and development start a file per run.
std::string logFileName(LogProfile profile, const CivilTime& start);

}  // namespace corvane
