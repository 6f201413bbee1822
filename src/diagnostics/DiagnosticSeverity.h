#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// Written by name; nothing in the system orders severities.
enum class DiagnosticSeverity { debug, info, warning, error };

std::string_view diagnosticSeverityName(DiagnosticSeverity severity);
// Exact, case-sensitive match of a name written by diagnosticSeverityName.
std::optional<DiagnosticSeverity> parseDiagnosticSeverity(std::string_view name);

}  // namespace corvane
