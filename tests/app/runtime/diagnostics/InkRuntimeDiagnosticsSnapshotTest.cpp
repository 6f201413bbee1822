/*
 * Checks the launch snapshot of the ink runtime: its engine, native renderer, tile upload, input
 * and fallback sections. Each test starts from one set of default inputs, changes a few fields or
 * appends events, and reads the resulting section as JSON or through the snapshot's members. One
 * test compares the whole document with a stored file; the others pin down which source wins when
 * flags, probe results and events disagree. The fallback section is derived from the other
 * sections, so its tests collect the full snapshot.
 */
#include "app/runtime/diagnostics/InkRuntimeDiagnosticsSnapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/runtime/diagnostics/RuntimeDiagnosticsJsonExporter.h"

namespace corvane {
namespace {

using std::nullopt;
using Properties = DiagnosticProperties;

// This is 2025-03-01 13:05:09.123790 UTC. The microseconds are not a whole number of milliseconds:
// cutting them gives .123 and rounding gives .124, so the two can be told apart.
const Instant kCollectedAt{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} +
                           std::chrono::hours{13} + std::chrono::minutes{5} +
                           std::chrono::seconds{9} + std::chrono::microseconds{123790}};

// Events built here share one timestamp, so in these tests only the position in the list tells
// which event is the latest.
DiagnosticEvent event(std::string name, Properties properties) {
    return DiagnosticEvent(DiagnosticCategory::inkEngine, std::move(name),
                           DiagnosticSeverity::warning, kCollectedAt, std::move(properties));
}

// A default run: release profile, the library found beside the program, a transparent overlay.
LaunchDiagnosticsInputs defaultRun() {
    // Fields not assigned below keep the defaults of the struct, and the golden document depends
    // on those as well.
    LaunchDiagnosticsInputs inputs;
    inputs.collectedAt = kCollectedAt;
    const std::string logs = "/home/p/Library/Application Support/Corvane Board/logs";
    inputs.logDiagnostics.logDestinations = {"memory", "file"};
    inputs.logDiagnostics.diagnosticsLogPath = logs + "/corvane-release.log";
    inputs.logDiagnostics.runtimeDiagnosticsPath = logs + "/runtime-diagnostics.json";
    inputs.libraryLocation = KilnLibraryLocation{"/opt/corvane/Frameworks/libcorvane_ink.so",
                                                 "libcorvane_ink.so", "appBundleFrameworks"};
    // The order is kind, capability, reason, message. A healthy probe has no reason, yet it still
    // carries a message.
    inputs.compositor = {"vellumTransparentWindow", "supported", nullopt,
                         "Transparent overlay is using Vellum window fallback."};
    return inputs;
}

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that cannot
// be opened reads as empty text, which then fails the comparison instead of passing unnoticed.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(InkRuntimeDiagnosticsSnapshotTest, ADefaultRunGivesTheGoldenDocument) {
    const auto document = InkRuntimeDiagnosticsSnapshot::collect(defaultRun()).toJsonMap();
    // The folder macro is joined to the file name at compile time, so the build has to define it
    // as a string literal. Any change to a key, its order or the indentation needs the stored file
    // updated too.
    EXPECT_EQ(RuntimeDiagnosticsJsonExporter::prettyText(document),
              readFile(CORVANE_APP_DIAGNOSTICS_TEST_DATA "/default-launch-snapshot.json"));
}

TEST(InkRuntimeDiagnosticsSnapshotTest, KilnEngineStatusFollowsFlagFallbackAndAvailability) {
    struct Case {
        const char* label;
        bool enabled;
        std::string availability;
        std::optional<std::string> reason;
        std::string status;
    };
    // The rows show the precedence. A flag that is off gives "disabled" even with an available
    // engine and another reason. After that a known reason picks its own status, and any other
    // reason gives "fallbackActive", even when availability still says "available". Degraded
    // without a reason also ends as "fallbackActive".
    const Case cases[] = {
        {"engine available", true, "available", nullopt, "available"},
        {"flag off wins over everything", false, "available", "kilnDynamicLibraryMissing",
         "disabled"},
        {"disabled reason", true, "degraded", "kilnDisabled", "disabled"},
        {"library missing", true, "degraded", "kilnDynamicLibraryMissing", "dynamicLibraryMissing"},
        {"load failed", true, "degraded", "kilnDynamicLibraryLoadFailed", "loadFailed"},
        {"initialisation failed", true, "degraded", "kilnInitializationFailed",
         "initializationFailed"},
        {"processing failed later", true, "available", "kilnProcessingFailed", "fallbackActive"},
        {"degraded without an event", true, "degraded", nullopt, "fallbackActive"},
    };
    for (const auto& c : cases) {
        auto inputs = defaultRun();
        inputs.inkEngineEnabled = c.enabled;
        inputs.inkEngineAvailability = c.availability;
        // Without a reason no event is added at all, which is how a run that never fell back
        // looks.
        if (c.reason) {
            inputs.recentEvents.push_back(event("ink_engine.fallback", {{"reason", *c.reason}}));
        }
        const auto map = RuntimeKilnEngineDiagnostics::fromEvents(inputs).toJsonMap();
        EXPECT_EQ(map["status"], c.status) << c.label;
        // Being disabled counts as an active fallback too; "available" is the one status here that
        // does not.
        EXPECT_EQ(map["fallbackActive"], c.status != "available") << c.label;
        // The reason is reported whenever an event gave one, even in the row where the
        // switched-off flag decides the status.
        EXPECT_EQ(map.contains("fallbackReason"), c.reason.has_value()) << c.label;
    }
}

TEST(InkRuntimeDiagnosticsSnapshotTest, KilnMessageComesFromTheEventAndHidesLibraryFolders) {
    // With no fallback event the availability message is used. Once an event brings its own
    // message, that one takes over, although the availability message is still set in the inputs.
    auto inputs = defaultRun();
    inputs.inkEngineAvailability = "degraded";
    inputs.inkEngineAvailabilityMessage = "Kiln ink engine is unavailable; using Vellum fallback.";
    auto map = RuntimeKilnEngineDiagnostics::fromEvents(inputs).toJsonMap();
    EXPECT_EQ(map["message"], "Kiln ink engine is unavailable; using Vellum fallback.");

    // Without a location the three library keys must be missing from the map, not present with
    // null values.
    inputs.libraryLocation.reset();
    inputs.recentEvents.push_back(event(
        "ink_engine.fallback",
        {{"reason", "kilnDynamicLibraryMissing"},
         {"message", "/tmp/corvane-xyz/Frameworks/libcorvane_ink.so: cannot open shared object"}}));
    map = RuntimeKilnEngineDiagnostics::fromEvents(inputs).toJsonMap();
    // The temporary folder is cut out and the text after the library name stays, so the cause of
    // the failure can still be read.
    EXPECT_EQ(map["message"], ".../libcorvane_ink.so: cannot open shared object");
    EXPECT_FALSE(map.contains("libraryFileName"));
    EXPECT_FALSE(map.contains("librarySource"));
    EXPECT_FALSE(map.contains("lookupPathHint"));
}

TEST(InkRuntimeDiagnosticsSnapshotTest, NativeRendererStatusFollowsProbeAndLastSubmit) {
    struct Case {
        const char* label;
        std::string kind, capability;
        std::optional<Properties> submit;
        std::string status;
        std::optional<std::string> failureReason;
    };
    const Properties painting{{"nativePainting", true}};
    const Properties refused{{"nativePainting", false}, {"reasonCode", "native_not_visible"}};
    // Native painting in the last submit outranks a degraded probe, and a refused submit outranks
    // a supported one. The colour key kind counts as degraded even when its capability is
    // "supported", and "temporarilyUnavailable" is reported as "unsupported".
    const Case cases[] = {
        {"supported, nothing sent", "vellumTransparentWindow", "supported", nullopt, "available",
         nullopt},
        {"painting natively", "vellumTransparentWindow", "degraded", painting, "available",
         nullopt},
        {"unsupported", "unsupported", "unsupported", nullopt, "unsupported", "probe_reason"},
        {"degraded", "vellumTransparentWindow", "degraded", nullopt, "degraded", "probe_reason"},
        {"colour key", "colorKeyLegacy", "supported", nullopt, "degraded", "probe_reason"},
        {"a refused submit", "vellumTransparentWindow", "supported", refused, "failure",
         "native_not_visible"},
        {"unavailable for now", "vellumTransparentWindow", "temporarilyUnavailable", nullopt,
         "unsupported", "probe_reason"},
    };
    for (const auto& c : cases) {
        auto inputs = defaultRun();
        // Every row gets a probe reason and message, including those that end as "available". The
        // absence checks below therefore show that a working renderer drops them, not that there
        // was nothing to report.
        inputs.compositor = {c.kind, c.capability, "probe_reason", "Probe message."};
        if (c.submit) {
            inputs.recentEvents.push_back(event("overlay_compositor.ink_frame_submit", *c.submit));
        }
        const auto map = RuntimeNativeRendererDiagnostics::fromStatus(inputs).toJsonMap();
        EXPECT_EQ(map["status"], c.status) << c.label;
        EXPECT_EQ(map["capability"], c.capability) << c.label;
        // For a refused submit the reason comes from the event while the message still comes from
        // the probe, so the two can have different sources.
        if (c.failureReason) {
            EXPECT_EQ(map["lastFailureReason"], *c.failureReason) << c.label;
            EXPECT_EQ(map["lastFailureMessage"], "Probe message.") << c.label;
        } else {
            EXPECT_FALSE(map.contains("lastFailureReason")) << c.label;
            EXPECT_FALSE(map.contains("lastFailureMessage")) << c.label;
        }
    }
}

TEST(InkRuntimeDiagnosticsSnapshotTest, TileUploadAndFallbackStatusFollowTheLastFrames) {
    struct Case {
        const char* label;
        std::optional<Properties> tileFallback, submit;
        std::string tileStatus;
        std::optional<std::string> failureReason;
        bool loomActive;
    };
    // A tile frame fallback decides the status even when the submit painted natively. Without one,
    // the reason code of the submit is sorted into over budget, unsupported or, for other codes
    // such as "native_not_visible", rejected. When nothing was sent the status is also
    // "unsupported", but with no reason, and that alone does not activate the fallback.
    const Case cases[] = {
        {"nothing sent", nullopt, nullopt, "unsupported", nullopt, false},
        {"painting", nullopt,
         Properties{{"nativePainting", "TRUE"}, {"submitted", true}, {"commandCount", "7"}},
         "supported", nullopt, false},
        {"tile frame over budget", Properties{{"fallbackReasonCode", "memory_budget_exceeded"}},
         Properties{{"nativePainting", true}}, "memoryBudgetFallback", "memory_budget_exceeded",
         true},
        {"payload over budget", nullopt,
         Properties{{"reasonCode", "tile_payload_exceeds_budget"}, {"submitted", false}},
         "memoryBudgetFallback", "tile_payload_exceeds_budget", true},
        {"unsupported commands", nullopt, Properties{{"reasonCode", "unsupported_commands"}},
         "unsupported", "unsupported_commands", true},
        {"refused", nullopt,
         Properties{{"reasonCode", "native_not_visible"}, {"submitted", 1}, {"commandCount", 2.9}},
         "rejected", "native_not_visible", true},
    };
    for (const auto& c : cases) {
        auto inputs = defaultRun();
        if (c.tileFallback) {
            inputs.recentEvents.push_back(event("ink_tile_frame.fallback", *c.tileFallback));
        }
        if (c.submit) {
            inputs.recentEvents.push_back(event("overlay_compositor.ink_frame_submit", *c.submit));
        }
        // The whole snapshot is collected because the fallback flag checked below depends on more
        // than the tile section.
        const auto snapshot = InkRuntimeDiagnosticsSnapshot::collect(inputs);
        const auto tiles = snapshot.tileUpload.toJsonMap();
        EXPECT_EQ(tiles["status"], c.tileStatus) << c.label;
        EXPECT_EQ(tiles["supported"], c.tileStatus == "supported") << c.label;
        // An absent key reads as null here, so rows without a failure reason accept either a
        // missing key or an explicit null.
        EXPECT_EQ(tiles.value("lastFailureReason", DiagnosticValue()),
                  c.failureReason ? DiagnosticValue(*c.failureReason) : DiagnosticValue())
            << c.label;
        // A submit that the host did not paint natively also fails the native renderer.
        EXPECT_EQ(snapshot.loomFallback.active, c.loomActive) << c.label;
    }
    // The painting submit once more, now for its details: the texts "TRUE" and "7" must come out
    // as a JSON boolean and number, not as strings.
    auto inputs = defaultRun();
    inputs.recentEvents.push_back(
        event("overlay_compositor.ink_frame_submit",
              {{"nativePainting", "TRUE"}, {"submitted", true}, {"commandCount", "7"}}));
    const auto tiles = RuntimeTileUploadDiagnostics::fromEvents(inputs.recentEvents).toJsonMap();
    EXPECT_EQ(tiles["lastFrameAccepted"], true);
    EXPECT_EQ(tiles["lastCommandCount"], 7);
}

TEST(InkRuntimeDiagnosticsSnapshotTest, FallbackReasonPrefersTheEngineThenRendererThenTiles) {
    auto inputs = defaultRun();
    // Renderer and tiles both have a reason to fall back, and the renderer's is reported. The
    // engine event added afterwards takes over while the other two stay in place, so the order
    // engine, renderer, tiles is shown pair by pair.
    inputs.compositor = {"unsupported", "unsupported", "capabilityUnavailable", "Unavailable."};
    inputs.recentEvents.push_back(
        event("ink_tile_frame.fallback", {{"fallbackReasonCode", "memory_budget_exceeded"}}));
    EXPECT_EQ(InkRuntimeDiagnosticsSnapshot::collect(inputs).loomFallback.reason,
              "capabilityUnavailable");
    inputs.recentEvents.push_back(
        event("ink_engine.fallback", {{"reason", "kilnDynamicLibraryMissing"}}));
    EXPECT_EQ(InkRuntimeDiagnosticsSnapshot::collect(inputs).loomFallback.reason,
              "kilnDynamicLibraryMissing");
}

TEST(InkRuntimeDiagnosticsSnapshotTest, NativeInputCountsComeFromTheLastAcceptedSample) {
    auto inputs = defaultRun();
    inputs.nativeInputEnabled = true;
    // This earlier sample must leave no trace: the expected count is 40, not 41, and "mouse" is
    // not among the device kinds.
    inputs.recentEvents.push_back(
        event("native_input.sample_accepted", {{"sampleCount", 1}, {"deviceKind", "mouse"}}));
    inputs.recentEvents.push_back(
        event("native_input.sample_accepted", {{"sampleCount", 40},
                                               {"pressureAvailableCount", "12"},
                                               {"tiltAvailableCount", 3.5},
                                               {"deviceKind", "pen"}}));
    const auto map = RuntimeNativeInputDiagnostics::fromDiagnostics(inputs).toJsonMap();
    // Counts are read leniently: the text "12" gives 12 and 3.5 is cut to 3. Counts the event does
    // not carry become 0 instead of being left out. Comparing the dump also fixes the order of the
    // keys.
    EXPECT_EQ(map.dump(),
              R"({"status":"enabled","enabled":true,"sampleCount":40,"pressureAvailableCount":12,)"
              R"("tiltAvailableCount":3,"azimuthAvailableCount":0,"droppedDuplicateCount":0,)"
              R"("timestampMismatchCount":0,"invalidEventCount":0,"fallbackReasons":[],)"
              R"("deviceKinds":["pen"]})");
}

}  // namespace
}  // namespace corvane
