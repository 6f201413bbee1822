/*
 * Maps log categories to their text names and back through one table. Both directions scan the
 * same rows, so a written name parses back to the category it came from.
 */
#include "diagnostics/DiagnosticCategory.h"

#include <array>
#include <utility>

namespace corvane {
namespace {

// A new category needs a row here and a larger array size. A size raised without a row leaves an
// entry that pairs the first category with an empty name.
constexpr std::array<std::pair<DiagnosticCategory, std::string_view>, 11> kNames{{
    {DiagnosticCategory::appLifecycle, "appLifecycle"},
    {DiagnosticCategory::hotkey, "hotkey"},
    {DiagnosticCategory::pointerMode, "pointerMode"},
    {DiagnosticCategory::holdLifecycle, "holdLifecycle"},
    {DiagnosticCategory::displayTopology, "displayTopology"},
    {DiagnosticCategory::overlayCompositor, "overlayCompositor"},
    {DiagnosticCategory::inkEngine, "inkEngine"},
    {DiagnosticCategory::nativeService, "nativeService"},
    {DiagnosticCategory::nativeInput, "nativeInput"},
    {DiagnosticCategory::recording, "recording"},
    {DiagnosticCategory::settings, "settings"},
}};

}  // namespace

std::string_view diagnosticCategoryName(DiagnosticCategory category) {
    for (const auto& [value, name] : kNames) {
        if (value == category) {
            return name;
        }
    }
    // Reached only by a value without a row; parsing this text gives nullopt.
    return "unknown";
}

std::optional<DiagnosticCategory> parseDiagnosticCategory(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
