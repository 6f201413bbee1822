#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/diagnostics/RuntimeLogDiagnostics.h"
#include "diagnostics/DiagnosticEvent.h"

namespace corvane {

// Where the pen-dynamics library was found.
struct KilnLibraryLocation {
    std::string path;
    std::string fileName;
    std::string sourceName;  // appBundleFrameworks or dynamicLoaderSearchPath
};

// The start-up compositor probe's answer, by the words the snapshot writes.
struct CompositorStatusWords {
    std::string fallbackKind =
        "unsupported";                       // vellumTransparentWindow, colorKeyLegacy, unsupported
    std::string capability = "unsupported";  // a capability state name
    std::optional<std::string> fallbackReasonCode;
    std::optional<std::string> statusMessage;
};

// Everything one launch snapshot is collected from, taken at the end of start-up.
struct LaunchDiagnosticsInputs {
    Instant collectedAt{};
    std::vector<DiagnosticEvent> recentEvents;  // oldest first, at most 200
    RuntimeLogDiagnostics logDiagnostics;
    bool inkEngineEnabled = true;                     // the pen-dynamics library may be used
    std::string inkEngineAvailability = "available";  // available or degraded
    std::optional<std::string> inkEngineAvailabilityMessage;
    std::optional<KilnLibraryLocation> libraryLocation;
    CompositorStatusWords compositor;
    bool nativeInputEnabled = false;
    bool nativeCompositorInk = false;
    bool faultInjectionEnabled = false;
};

enum class KilnEngineRuntimeStatus {
    available,
    disabled,
    dynamicLibraryMissing,
    loadFailed,
    initializationFailed,
    fallbackActive
};
enum class NativeRendererRuntimeStatus { available, unsupported, degraded, failure };
enum class TileUploadRuntimeStatus { supported, unsupported, rejected, memoryBudgetFallback };

std::string_view kilnEngineRuntimeStatusName(KilnEngineRuntimeStatus status);
std::string_view nativeRendererRuntimeStatusName(NativeRendererRuntimeStatus status);
std::string_view tileUploadRuntimeStatusName(TileUploadRuntimeStatus status);

// The sections of the snapshot, each judged from the inputs and the recent events.

struct RuntimeKilnEngineDiagnostics {
    KilnEngineRuntimeStatus status = KilnEngineRuntimeStatus::available;
    std::string availability;
    std::optional<std::string> fallbackReason;
    std::optional<std::string> message;  // library paths shortened
    std::optional<KilnLibraryLocation> library;

    static RuntimeKilnEngineDiagnostics fromEvents(const LaunchDiagnosticsInputs& inputs);
    DiagnosticValue toJsonMap() const;
};

struct RuntimeNativeRendererDiagnostics {
    NativeRendererRuntimeStatus status = NativeRendererRuntimeStatus::unsupported;
    std::string fallbackKind;
    std::string capability;
    std::optional<std::string> lastFailureReason;
    std::optional<std::string> lastFailureMessage;

    static RuntimeNativeRendererDiagnostics fromStatus(const LaunchDiagnosticsInputs& inputs);
    DiagnosticValue toJsonMap() const;
};

struct RuntimeTileUploadDiagnostics {
    TileUploadRuntimeStatus status = TileUploadRuntimeStatus::unsupported;
    bool lastFrameAccepted = false;
    std::int64_t lastCommandCount = 0;
    std::optional<std::string> lastFailureReason;

    static RuntimeTileUploadDiagnostics fromEvents(const std::vector<DiagnosticEvent>& events);
    DiagnosticValue toJsonMap() const;
};

struct RuntimeNativeInputDiagnostics {
    bool enabled = false;
    std::int64_t sampleCount = 0;
    std::int64_t pressureAvailableCount = 0;
    std::int64_t tiltAvailableCount = 0;
    std::int64_t azimuthAvailableCount = 0;
    std::vector<std::string> deviceKinds;

    static RuntimeNativeInputDiagnostics fromDiagnostics(const LaunchDiagnosticsInputs& inputs);
    DiagnosticValue toJsonMap() const;
};

struct RuntimeLoomFallbackDiagnostics {
    bool active = true;
    std::optional<std::string> reason;

    static RuntimeLoomFallbackDiagnostics fromComponents(
        const RuntimeKilnEngineDiagnostics& kiln, const RuntimeNativeRendererDiagnostics& renderer,
        const RuntimeTileUploadDiagnostics& tiles);
    DiagnosticValue toJsonMap() const;
};

// What one launch looks like: the log set-up, the pen-dynamics library, the fallback engine,
// the native compositor, tile upload, native input, the feature flags and the reasons found in
// the recent events. The hotkey, pointer-mode and hold sections are fixed at launch.
struct InkRuntimeDiagnosticsSnapshot {
    static constexpr int kSchemaVersion = 1;

    Instant generatedAt{};
    RuntimeLogDiagnostics logDiagnostics;
    RuntimeKilnEngineDiagnostics kilnEngine;
    RuntimeLoomFallbackDiagnostics loomFallback;
    RuntimeNativeRendererDiagnostics nativeRenderer;
    RuntimeTileUploadDiagnostics tileUpload;
    RuntimeNativeInputDiagnostics nativeInput;
    bool kilnEngineEnabled = false;
    bool nativeInputEnabled = false;
    bool nativeRendererEnabled = false;
    bool faultInjectionEnabled = false;
    DiagnosticValue reasonCounts = DiagnosticValue::object();

    static InkRuntimeDiagnosticsSnapshot collect(const LaunchDiagnosticsInputs& inputs);

    // The document, keys in their fixed order.
    DiagnosticValue toJsonMap() const;
};

}  // namespace corvane
