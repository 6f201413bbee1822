/*
 * Decides whether an event is logged, from the active profile and the event's severity, category
 * and name. The sensitive-data test comes first and overrides the profile. After it, development
 * keeps everything, support filters debug events only, and release keeps warnings and errors plus
 * a short list of info events. The decision depends on nothing but the event and the profile, so
 * equal input gives an equal answer.
 */
#include "diagnostics/DiagnosticLogPolicy.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace corvane {
namespace {

// Debug events that the support profile keeps.
constexpr std::array<DiagnosticCategory, 8> kSupportDebugCategories{
    DiagnosticCategory::appLifecycle,    DiagnosticCategory::hotkey,
    DiagnosticCategory::pointerMode,     DiagnosticCategory::holdLifecycle,
    DiagnosticCategory::displayTopology, DiagnosticCategory::overlayCompositor,
    DiagnosticCategory::inkEngine,       DiagnosticCategory::nativeService};
// These names let a debug event through when its category is not listed above:
// "settings.migration" is kept under the settings category, while other debug events there are
// dropped.
constexpr std::array<std::string_view, 2> kSupportDebugNames{"settings.migration",
                                                             "runtime_diagnostics.export"};

// Info events that the release profile keeps.
constexpr std::array<std::string_view, 6> kReleaseInfoNames{"app.start",
                                                            "app.shutdown",
                                                            "hotkey.registration",
                                                            "runtime_diagnostics.export",
                                                            "diagnostics.file_write_failed",
                                                            "diagnostics.sink_failed"};

template <class Range, class Value>
bool contains(const Range& range, const Value& value) {
    return std::find(range.begin(), range.end(), value) != range.end();
}

}  // namespace

bool DiagnosticLogPolicy::shouldRecord(const DiagnosticEvent& event) const {
    if (event.violatesSensitiveDataPolicy()) {
        return false;
    }
    switch (profile_) {
        case LogProfile::development:
            return true;
        case LogProfile::support:
            // The three tests are alternatives: info, warning and error pass on severity alone,
            // and a debug event needs a listed category or a listed name.
            return event.severity() != DiagnosticSeverity::debug ||
                   contains(kSupportDebugCategories, event.category()) ||
                   contains(kSupportDebugNames, std::string_view(event.name()));
        case LogProfile::release:
            switch (event.severity()) {
                case DiagnosticSeverity::warning:
                case DiagnosticSeverity::error:
                    return true;
                case DiagnosticSeverity::info:
                    // Only the name counts here; the category has no influence in the release
                    // profile.
                    return contains(kReleaseInfoNames, std::string_view(event.name()));
                case DiagnosticSeverity::debug:
                    return false;
            }
    }
    // Reached when the profile or, under release, the severity is none of the listed values; such
    // an event is dropped.
    return false;
}

}  // namespace corvane
