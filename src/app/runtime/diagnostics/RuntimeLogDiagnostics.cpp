#include "app/runtime/diagnostics/RuntimeLogDiagnostics.h"

#include <algorithm>

#include "app/runtime/diagnostics/DiagnosticPathHint.h"

namespace corvane {

bool RuntimeLogDiagnostics::printsSnapshotToStandardOutput() const {
    return std::find(logDestinations.begin(), logDestinations.end(), "stdout") !=
           logDestinations.end();
}

DiagnosticValue RuntimeLogDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["logProfile"] = logProfileName(profile);
    map["logProfileSource"] = logProfileSourceName(source);
    map["logDestinations"] = logDestinations;
    map["supportDiagnosticsEnabled"] = supportDiagnosticsEnabled;
    map["buildMode"] = kBuildMode;
    if (!diagnosticsLogPath.empty()) {
        map["diagnosticsLogPathHint"] = diagnosticPathHint(diagnosticsLogPath);
    }
    if (!runtimeDiagnosticsPath.empty()) {
        map["runtimeDiagnosticsPathHint"] = diagnosticPathHint(runtimeDiagnosticsPath);
    }
    if (warningReason) {
        map["warningReason"] = *warningReason;
    }
    return map;
}

}  // namespace corvane
