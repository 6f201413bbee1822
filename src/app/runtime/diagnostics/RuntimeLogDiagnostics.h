#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/DiagnosticEvent.h"
#include "diagnostics/LogProfile.h"
#include "diagnostics/LogProfileResolver.h"

namespace corvane {

// How this process logs: the profile and where it came from, where events go and the two files
// the diagnostics write. Decided once at start-up; the launch snapshot describes it.
struct RuntimeLogDiagnostics {
    static constexpr std::string_view kBuildMode = "release";

    LogProfile profile = LogProfile::release;
    LogProfileSource source = LogProfileSource::buildModeDefault;
    // "memory", "file", then "stdout" when the launch snapshot is also printed (log events
    // themselves never go to standard output).
    std::vector<std::string> logDestinations;
    bool supportDiagnosticsEnabled = false;  // every profile but release
    std::string diagnosticsLogPath;
    std::string runtimeDiagnosticsPath;
    std::optional<std::string> warningReason;

    bool printsSnapshotToStandardOutput() const;

    // The snapshot's "logDiagnostics" object: the paths only as hints.
    DiagnosticValue toJsonMap() const;

    friend bool operator==(const RuntimeLogDiagnostics&, const RuntimeLogDiagnostics&) = default;
};

}  // namespace corvane
