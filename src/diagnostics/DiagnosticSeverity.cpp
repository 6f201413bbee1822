/*
 * Names severities in the log and reads those names back. Parsing compares against the naming
 * function's own output, so each spelling exists in one place only.
 */
#include "diagnostics/DiagnosticSeverity.h"

namespace corvane {

std::string_view diagnosticSeverityName(DiagnosticSeverity severity) {
    switch (severity) {
        case DiagnosticSeverity::debug:
            return "debug";
        case DiagnosticSeverity::info:
            return "info";
        case DiagnosticSeverity::warning:
            return "warning";
        case DiagnosticSeverity::error:
            return "error";
    }
    // Covers values outside the enum; parsing "unknown" gives nullopt.
    return "unknown";
}

std::optional<DiagnosticSeverity> parseDiagnosticSeverity(std::string_view name) {
    // A new severity must be added to this list as well as to the switch, or its name would be
    // written but not parsed.
    for (const auto severity : {DiagnosticSeverity::debug, DiagnosticSeverity::info,
                                DiagnosticSeverity::warning, DiagnosticSeverity::error}) {
        if (diagnosticSeverityName(severity) == name) {
            return severity;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
