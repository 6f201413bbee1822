/*
 * Describes the state of the ink system at launch as a JSON map. Collecting looks up the latest
 * relevant events, combines them with the launch inputs and derives one status for each of the
 * engine, the renderer and the tile upload; the fallback section is then worked out from those
 * three, so it has to come last among the sections. Serialising only formats what was collected
 * and adds constant entries for things that have no state yet. Library paths are redacted or
 * shortened on the way to the output.
 */
#include "app/runtime/diagnostics/InkRuntimeDiagnosticsSnapshot.h"
#include "time/IsoTime.h"

#include "app/runtime/diagnostics/DiagnosticEventReadings.h"
#include "app/runtime/diagnostics/DiagnosticPathHint.h"
#include "app/runtime/diagnostics/LibraryPathRedaction.h"
#include "app/runtime/diagnostics/RuntimeReasonCounts.h"

namespace corvane {

namespace {

using namespace diagnostic_readings;

// These have to match the names under which the events are recorded. A mismatch raises no error:
// the search finds nothing, and the section reports the state it has without an event.
constexpr std::string_view kInkEngineFallbackEvent = "ink_engine.fallback";
constexpr std::string_view kInkFrameSubmitEvent = "overlay_compositor.ink_frame_submit";
constexpr std::string_view kTileFrameFallbackEvent = "ink_tile_frame.fallback";
constexpr std::string_view kNativeSampleAcceptedEvent = "native_input.sample_accepted";
constexpr std::string_view kMemoryBudgetExceeded = "memory_budget_exceeded";

// An absent value leaves its key out of the map instead of writing null.
void putIfPresent(DiagnosticValue& map, const char* key, const std::optional<std::string>& value) {
    if (value) {
        map[key] = *value;
    }
}

// The first present value wins. Calls are nested to choose among three, and both arguments are
// evaluated in either case.
template <class T>
std::optional<T> firstOf(std::optional<T> a, std::optional<T> b) {
    return a ? a : b;
}

// The known reasons are tested before availability, so a recorded fallback outweighs an engine
// that calls itself available. With the engine enabled, no reason and "available" give available;
// an unlisted reason gives fallbackActive whatever the availability says, and so does having no
// reason with another availability word. An absent reason equals none of the strings, so the
// comparisons need no check first.
KilnEngineRuntimeStatus kilnStatus(const LaunchDiagnosticsInputs& inputs,
                                   const std::optional<std::string>& reason) {
    using S = KilnEngineRuntimeStatus;
    if (!inputs.inkEngineEnabled || reason == "kilnDisabled") {
        return S::disabled;
    }
    if (reason == "kilnDynamicLibraryMissing") {
        return S::dynamicLibraryMissing;
    }
    if (reason == "kilnDynamicLibraryLoadFailed") {
        return S::loadFailed;
    }
    if (reason == "kilnInitializationFailed") {
        return S::initializationFailed;
    }
    if (!reason && inputs.inkEngineAvailability == "available") {
        return S::available;
    }
    return S::fallbackActive;
}

// What the last submitted frame did outweighs what the compositor says it can do. With capability
// "supported", no submit gives available, but a submit that did not paint natively gives failure.
// An unlisted capability without a submit gives unsupported, unless the fallback kind already made
// it degraded.
NativeRendererRuntimeStatus rendererStatus(const CompositorStatusWords& compositor,
                                           const DiagnosticEvent* submit) {
    using S = NativeRendererRuntimeStatus;
    // The comparison with true is needed: testing the optional alone would only ask whether the
    // property is present, and a recorded false would pass.
    if (boolProperty(submit, "nativePainting") == true) {
        return S::available;
    }
    if (compositor.capability == "unsupported") {
        return S::unsupported;
    }
    if (compositor.capability == "degraded" || compositor.fallbackKind == "colorKeyLegacy") {
        return S::degraded;
    }
    if (compositor.capability == "supported" && submit == nullptr) {
        return S::available;
    }
    return submit != nullptr ? S::failure : S::unsupported;
}

// The order of the tests decides which cause is reported. The two codes come from separate events,
// so a budget fallback sets the status even when the latest submit painted natively.
TileUploadRuntimeStatus tileStatus(const std::optional<std::string>& fallbackCode,
                                   const std::optional<std::string>& submitCode,
                                   const DiagnosticEvent* submit) {
    using S = TileUploadRuntimeStatus;
    if (fallbackCode == kMemoryBudgetExceeded || submitCode == kMemoryBudgetExceeded ||
        submitCode == "tile_payload_exceeds_budget") {
        return S::memoryBudgetFallback;
    }
    // A prefix test, so a whole family of codes counts: "unsupported" and "unsupported_format"
    // both give unsupported.
    if (submitCode && submitCode->starts_with("unsupported")) {
        return S::unsupported;
    }
    if (boolProperty(submit, "nativePainting") == true) {
        return S::supported;
    }
    // Without a submit nothing was refused, so the answer is unsupported; a submit that reaches
    // this point did not paint natively and counts as rejected.
    return submit == nullptr ? S::unsupported : S::rejected;
}

}  // namespace

// These words go into the JSON, so renaming an enumerator does not change the output, but editing
// a string does.
std::string_view kilnEngineRuntimeStatusName(KilnEngineRuntimeStatus status) {
    switch (status) {
        case KilnEngineRuntimeStatus::available:
            return "available";
        case KilnEngineRuntimeStatus::disabled:
            return "disabled";
        case KilnEngineRuntimeStatus::dynamicLibraryMissing:
            return "dynamicLibraryMissing";
        case KilnEngineRuntimeStatus::loadFailed:
            return "loadFailed";
        case KilnEngineRuntimeStatus::initializationFailed:
            return "initializationFailed";
        case KilnEngineRuntimeStatus::fallbackActive:
            return "fallbackActive";
    }
    // Reached only by a value outside the enum; without it the function would end without
    // returning, which is undefined.
    return "fallbackActive";
}

std::string_view nativeRendererRuntimeStatusName(NativeRendererRuntimeStatus status) {
    switch (status) {
        case NativeRendererRuntimeStatus::available:
            return "available";
        case NativeRendererRuntimeStatus::unsupported:
            return "unsupported";
        case NativeRendererRuntimeStatus::degraded:
            return "degraded";
        case NativeRendererRuntimeStatus::failure:
            return "failure";
    }
    // A value outside the enum reads as a failure and never as a working renderer.
    return "failure";
}

std::string_view tileUploadRuntimeStatusName(TileUploadRuntimeStatus status) {
    switch (status) {
        case TileUploadRuntimeStatus::supported:
            return "supported";
        case TileUploadRuntimeStatus::unsupported:
            return "unsupported";
        case TileUploadRuntimeStatus::rejected:
            return "rejected";
        case TileUploadRuntimeStatus::memoryBudgetFallback:
            return "memoryBudgetFallback";
    }
    return "unsupported";
}

RuntimeKilnEngineDiagnostics RuntimeKilnEngineDiagnostics::fromEvents(
    const LaunchDiagnosticsInputs& inputs) {
    const DiagnosticEvent* fallback = lastEventNamed(inputs.recentEvents, kInkEngineFallbackEvent);
    RuntimeKilnEngineDiagnostics section;
    // Read before the status, which is derived from it.
    section.fallbackReason = stringProperty(fallback, "reason");
    section.status = kilnStatus(inputs, section.fallbackReason);
    section.availability = inputs.inkEngineAvailability;
    // The message of the latest fallback event is preferred; the availability message stands in
    // when the event or its message is missing.
    section.message =
        firstOf(stringProperty(fallback, "message"), inputs.inkEngineAvailabilityMessage);
    // Redacted after the choice, so the text is covered whichever source it came from.
    if (section.message) {
        section.message = redactLibraryPaths(*section.message);
    }
    // Kept with its full path; only the JSON form shortens it to a hint.
    section.library = inputs.libraryLocation;
    return section;
}

DiagnosticValue RuntimeKilnEngineDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["status"] = kilnEngineRuntimeStatusName(status);
    map["availability"] = availability;
    // True for every status but available, so an engine that was switched off also reports an
    // active fallback.
    map["fallbackActive"] = status != KilnEngineRuntimeStatus::available;
    putIfPresent(map, "fallbackReason", fallbackReason);
    putIfPresent(map, "message", message);
    // The three library keys appear together or not at all.
    if (library) {
        map["libraryFileName"] = library->fileName;
        map["librarySource"] = library->sourceName;
        map["lookupPathHint"] = diagnosticPathHint(library->path);
    }
    return map;
}

RuntimeNativeRendererDiagnostics RuntimeNativeRendererDiagnostics::fromStatus(
    const LaunchDiagnosticsInputs& inputs) {
    const DiagnosticEvent* submit = lastEventNamed(inputs.recentEvents, kInkFrameSubmitEvent);
    RuntimeNativeRendererDiagnostics section;
    section.status = rendererStatus(inputs.compositor, submit);
    section.fallbackKind = inputs.compositor.fallbackKind;
    section.capability = inputs.compositor.capability;
    // An available renderer reports no failure, even if the compositor still carries a fallback
    // reason or a status message.
    if (section.status != NativeRendererRuntimeStatus::available) {
        // The last submit's code is the more specific one; the compositor's reason serves when no
        // frame was submitted or the event has no code.
        section.lastFailureReason =
            firstOf(stringProperty(submit, "reasonCode"), inputs.compositor.fallbackReasonCode);
        section.lastFailureMessage = inputs.compositor.statusMessage;
    }
    return section;
}

DiagnosticValue RuntimeNativeRendererDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    // The status can read "available" while both readiness flags below are false, because the
    // flags are constants.
    map["status"] = nativeRendererRuntimeStatusName(status);
    map["fallbackKind"] = fallbackKind;
    map["capability"] = capability;
    // Nothing has been painted natively at launch.
    map["nativePaintingReady"] = false;
    map["visiblePaintingReady"] = false;
    putIfPresent(map, "lastFailureReason", lastFailureReason);
    putIfPresent(map, "lastFailureMessage", lastFailureMessage);
    return map;
}

RuntimeTileUploadDiagnostics RuntimeTileUploadDiagnostics::fromEvents(
    const std::vector<DiagnosticEvent>& events) {
    // The two events are found independently and need not belong to the same frame.
    const DiagnosticEvent* fallback = lastEventNamed(events, kTileFrameFallbackEvent);
    const DiagnosticEvent* submit = lastEventNamed(events, kInkFrameSubmitEvent);
    const auto fallbackCode = stringProperty(fallback, "fallbackReasonCode");
    const auto submitCode = stringProperty(submit, "reasonCode");
    RuntimeTileUploadDiagnostics section;
    section.status = tileStatus(fallbackCode, submitCode, submit);
    // Without a submit event the section reports no accepted frame and zero commands, the same as
    // for a frame with those values.
    section.lastFrameAccepted = boolProperty(submit, "submitted").value_or(false);
    section.lastCommandCount = integerProperty(submit, "commandCount").value_or(0);
    if (section.status != TileUploadRuntimeStatus::supported) {
        // The tile fallback's code comes first: with "memory_budget_exceeded" there and
        // "tile_payload_exceeds_budget" on the submit, the former is reported.
        section.lastFailureReason = firstOf(fallbackCode, submitCode);
    }
    return section;
}

DiagnosticValue RuntimeTileUploadDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["status"] = tileUploadRuntimeStatusName(status);
    map["supported"] = status == TileUploadRuntimeStatus::supported;
    map["lastFrameAccepted"] = lastFrameAccepted;
    map["lastCommandCount"] = lastCommandCount;
    // A constant that keeps the key in the map; no event is read for it.
    map["lastParsedCommandCount"] = 0;
    putIfPresent(map, "lastFailureReason", lastFailureReason);
    return map;
}

// The counts come from the latest accepted event alone and are not added up over earlier ones.
// Without such an event they are all zero, while `enabled` still follows the inputs.
RuntimeNativeInputDiagnostics RuntimeNativeInputDiagnostics::fromDiagnostics(
    const LaunchDiagnosticsInputs& inputs) {
    const DiagnosticEvent* accepted =
        lastEventNamed(inputs.recentEvents, kNativeSampleAcceptedEvent);
    RuntimeNativeInputDiagnostics section;
    section.enabled = inputs.nativeInputEnabled;
    section.sampleCount = integerProperty(accepted, "sampleCount").value_or(0);
    section.pressureAvailableCount =
        integerProperty(accepted, "pressureAvailableCount").value_or(0);
    section.tiltAvailableCount = integerProperty(accepted, "tiltAvailableCount").value_or(0);
    section.azimuthAvailableCount = integerProperty(accepted, "azimuthAvailableCount").value_or(0);
    // Only one event is read, so the list holds at most one kind.
    if (auto kind = stringProperty(accepted, "deviceKind")) {
        section.deviceKinds.push_back(std::move(*kind));
    }
    return section;
}

DiagnosticValue RuntimeNativeInputDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["status"] = enabled ? "enabled" : "disabled";
    map["enabled"] = enabled;
    map["sampleCount"] = sampleCount;
    map["pressureAvailableCount"] = pressureAvailableCount;
    map["tiltAvailableCount"] = tiltAvailableCount;
    map["azimuthAvailableCount"] = azimuthAvailableCount;
    // The three counts and the empty list below are constants that give the map its full set of
    // keys.
    map["droppedDuplicateCount"] = 0;
    map["timestampMismatchCount"] = 0;
    map["invalidEventCount"] = 0;
    map["fallbackReasons"] = DiagnosticValue::array();
    map["deviceKinds"] = deviceKinds;
    return map;
}

RuntimeLoomFallbackDiagnostics RuntimeLoomFallbackDiagnostics::fromComponents(
    const RuntimeKilnEngineDiagnostics& kiln, const RuntimeNativeRendererDiagnostics& renderer,
    const RuntimeTileUploadDiagnostics& tiles) {
    RuntimeLoomFallbackDiagnostics section;
    // Tiles that are merely unsupported do not make the fallback active. At a clean start with an
    // available engine, a "supported" compositor that is not degraded and no submitted frame, the
    // tiles read unsupported and active is false; rejected tiles would make it true.
    section.active = !(kiln.status == KilnEngineRuntimeStatus::available &&
                       renderer.status == NativeRendererRuntimeStatus::available &&
                       tiles.status != TileUploadRuntimeStatus::rejected &&
                       tiles.status != TileUploadRuntimeStatus::memoryBudgetFallback);
    // Engine first, then renderer, then tiles. The reason is chosen apart from `active`, which can
    // be true without one, as when the engine is unavailable but recorded no fallback event and
    // the other two report no reason.
    section.reason =
        firstOf(firstOf(kiln.fallbackReason, renderer.lastFailureReason), tiles.lastFailureReason);
    return section;
}

DiagnosticValue RuntimeLoomFallbackDiagnostics::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["active"] = active;
    putIfPresent(map, "reason", reason);
    return map;
}

InkRuntimeDiagnosticsSnapshot InkRuntimeDiagnosticsSnapshot::collect(
    const LaunchDiagnosticsInputs& inputs) {
    InkRuntimeDiagnosticsSnapshot snapshot;
    snapshot.generatedAt = inputs.collectedAt;
    snapshot.logDiagnostics = inputs.logDiagnostics;
    snapshot.kilnEngineEnabled = inputs.inkEngineEnabled;
    snapshot.nativeInputEnabled = inputs.nativeInputEnabled;
    snapshot.nativeRendererEnabled = inputs.nativeCompositorInk;
    snapshot.faultInjectionEnabled = inputs.faultInjectionEnabled;
    snapshot.kilnEngine = RuntimeKilnEngineDiagnostics::fromEvents(inputs);
    snapshot.nativeRenderer = RuntimeNativeRendererDiagnostics::fromStatus(inputs);
    snapshot.tileUpload = RuntimeTileUploadDiagnostics::fromEvents(inputs.recentEvents);
    snapshot.nativeInput = RuntimeNativeInputDiagnostics::fromDiagnostics(inputs);
    // Reads the three sections filled just above; called earlier, it would judge their initial
    // values.
    snapshot.loomFallback = RuntimeLoomFallbackDiagnostics::fromComponents(
        snapshot.kilnEngine, snapshot.nativeRenderer, snapshot.tileUpload);
    // Counts over all the recent events, unlike the sections, which look only at the latest event
    // of a name.
    snapshot.reasonCounts = runtimeReasonCounts(inputs.recentEvents);
    return snapshot;
}

DiagnosticValue InkRuntimeDiagnosticsSnapshot::toJsonMap() const {
    DiagnosticValue map = DiagnosticValue::object();
    map["schemaVersion"] = kSchemaVersion;
    map["generatedAt"] = formatUtcTimestamp(generatedAt);
    map["logDiagnostics"] = logDiagnostics.toJsonMap();
    map["kilnEngine"] = kilnEngine.toJsonMap();
    map["loomFallback"] = loomFallback.toJsonMap();
    map["nativeRenderer"] = nativeRenderer.toJsonMap();
    map["tileUpload"] = tileUpload.toJsonMap();
    map["nativeInput"] = nativeInput.toJsonMap();
    // Nothing of the board exists yet when the launch is described.
    map["hotkey"] = {{"status", "available"}, {"availability", "normal"}};
    // Constant, like the entries around it: the click-through capability is reported as not yet
    // known, which is different from known to be missing.
    map["pointerMode"] = {
        {"active", false}, {"clickThroughActive", false}, {"clickThroughCapabilityKnown", false}};
    map["holdLifecycle"] = {{"status", "inactive"}, {"interactionMode", "idle"}};
    // The flags repeat what was switched on, not what worked: kilnEngineEnabled can be true while
    // the engine's status is "loadFailed".
    map["featureFlags"] = {{"kilnEngineEnabled", kilnEngineEnabled},
                           {"nativeInputEnabled", nativeInputEnabled},
                           {"nativeRendererEnabled", nativeRendererEnabled},
                           {"faultInjectionEnabled", faultInjectionEnabled}};
    map["reasonCounts"] = reasonCounts;
    return map;
}

}  // namespace corvane
