#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// The area of the system an event belongs to; written by name in the log.
enum class DiagnosticCategory {
    appLifecycle,
    hotkey,
    pointerMode,
    holdLifecycle,
    displayTopology,
    overlayCompositor,
    inkEngine,
    nativeService,
    nativeInput,
    recording,
    settings,
};

std::string_view diagnosticCategoryName(DiagnosticCategory category);
// Exact, case-sensitive match of a name written by diagnosticCategoryName.
std::optional<DiagnosticCategory> parseDiagnosticCategory(std::string_view name);

}  // namespace corvane
