/*
 * Checks which events each log profile keeps. A policy is built for a profile and asked about one
 * event at a time; it looks at sensitive keys as well as at severity, category and name. In the
 * table development keeps everything, support drops some debug events, and release is the
 * narrowest.
 */
#include "diagnostics/DiagnosticLogPolicy.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using C = DiagnosticCategory;
using S = DiagnosticSeverity;

// The timestamp is fixed because no expected result here depends on time.
DiagnosticEvent event(C category, S severity, std::string name,
                      DiagnosticProperties properties = {}) {
    return DiagnosticEvent(category, std::move(name), severity, Instant{}, std::move(properties));
}

TEST(DiagnosticLogPolicyTest, DecidesBySeverityCategoryAndNamePerProfile) {
    struct Case {
        C category;
        S severity;
        const char* name;
        bool release;
        bool support;
        bool development;
    };
    // Warnings and errors pass in each profile. For info, release keeps only certain names,
    // matched with case, so "app.start" passes and "App.Start" does not. For debug, release keeps
    // none of the rows, not even "app.start", while support decides by category or by name:
    // "settings.migration" passes but "settings.other" does not, and "runtime_diagnostics.export"
    // passes even under recording.
    const Case cases[] = {
        {C::displayTopology, S::info, "display_topology.changed", false, true, true},
        {C::appLifecycle, S::info, "app.start", true, true, true},
        {C::appLifecycle, S::info, "app.shutdown", true, true, true},
        {C::hotkey, S::info, "hotkey.registration", true, true, true},
        {C::appLifecycle, S::info, "runtime_diagnostics.export", true, true, true},
        {C::appLifecycle, S::info, "diagnostics.file_write_failed", true, true, true},
        {C::appLifecycle, S::info, "diagnostics.sink_failed", true, true, true},
        {C::appLifecycle, S::info, "App.Start", false, true, true},
        {C::nativeService, S::warning, "native.failure", true, true, true},
        {C::recording, S::error, "recording.failed", true, true, true},
        {C::appLifecycle, S::debug, "app.start", false, true, true},
        {C::nativeInput, S::debug, "native_input.sample_accepted", false, false, true},
        {C::hotkey, S::debug, "hotkey.anything", false, true, true},
        {C::holdLifecycle, S::debug, "hold.begin", false, true, true},
        {C::nativeService, S::debug, "native.call", false, true, true},
        {C::settings, S::debug, "settings.migration", false, true, true},
        {C::settings, S::debug, "settings.other", false, false, true},
        {C::recording, S::debug, "runtime_diagnostics.export", false, true, true},
        {C::recording, S::debug, "recording.drawing_latency", false, false, true},
    };
    for (const auto& c : cases) {
        const auto e = event(c.category, c.severity, c.name);
        EXPECT_EQ(DiagnosticLogPolicy(LogProfile::release).shouldRecord(e), c.release) << c.name;
        EXPECT_EQ(DiagnosticLogPolicy(LogProfile::support).shouldRecord(e), c.support) << c.name;
        EXPECT_EQ(DiagnosticLogPolicy(LogProfile::development).shouldRecord(e), c.development)
            << c.name;
    }
}

// An error named "app.start" would otherwise be kept in all three profiles, so a false result can
// come only from the "password" key. The sensitive check must therefore outrank severity and name.
TEST(DiagnosticLogPolicyTest, DropsSensitiveEventsInEveryProfile) {
    const auto e = event(C::appLifecycle, S::error, "app.start", {{"password", "x"}});
    for (const auto profile : {LogProfile::release, LogProfile::support, LogProfile::development}) {
        EXPECT_FALSE(DiagnosticLogPolicy(profile).shouldRecord(e)) << logProfileName(profile);
    }
}

}  // namespace
}  // namespace corvane
