/*
 * Turns the permission state and the hotkey service's state into the words the App is told. The
 * permission map is built first, and the functions for native input and hotkeys then judge by its
 * texts, so a caller can send the same map it was judged by. The full snapshot joins their words
 * with fixed entries and the native input switch given at construction.
 */
#include "host/channel/CapabilitySnapshots.h"

#include <string>

#include "host/channel/HostReplies.h"

namespace corvane::host {

namespace {

constexpr std::string_view kGranted = "granted";

// An entry that is not a text counts as not granted, as does a text with any other word.
bool isGranted(const toolkit::Map& snapshot, std::string_view key) {
    const std::string* word = snapshot.get(key).asString();
    return word != nullptr && *word == kGranted;
}

}  // namespace

toolkit::Map CapabilitySnapshots::permissionSnapshot() const {
    const PermissionState state = permissions_->current();
    const std::string& monitoring = state.inputMonitoring;
    // Any other word is reported as "unknown", so the App has three cases to handle.
    const bool knownMonitoring = monitoring == "granted" || monitoring == "denied";
    return {
        {"accessibility", state.accessibilityGranted ? "granted" : "denied"},
        {"inputMonitoring", knownMonitoring ? monitoring : std::string("unknown")},
        {"needsUserAction", !state.accessibilityGranted},
        {"note", state.accessibilityGranted
                     ? "Global key monitoring and filtering can be attempted with current "
                       "permission state."
                     : "Temporary annotation key filtering requires Accessibility permission."},
    };
}

// Either permission is enough: accessibility granted with input monitoring "unknown" still gives
// "supported".
std::string_view CapabilitySnapshots::nativeInputCapability(const toolkit::Map& snapshot) {
    return isGranted(snapshot, "inputMonitoring") || isGranted(snapshot, "accessibility")
               ? capability::kSupported
               : capability::kPermissionRequired;
}

std::string_view CapabilitySnapshots::hotkeyCapability(const toolkit::Map& snapshot) const {
    if (hotkeys_->productEventTapActive()) {
        return capability::kSupported;
    }
    // No event tap is active here, so "degraded" is the best answer left, and it needs one granted
    // permission.
    if (!hotkeys_->activeFilterPermissionRequired() &&
        (isGranted(snapshot, "accessibility") || isGranted(snapshot, "inputMonitoring"))) {
        return capability::kDegraded;
    }
    return capability::kPermissionRequired;
}

toolkit::Map CapabilitySnapshots::capabilitySnapshot() const {
    const toolkit::Map snapshot = permissionSnapshot();
    // One word serves both hotkey entries, so they agree within a reply.
    const std::string_view hotkey = hotkeyCapability(snapshot);
    return {
        {"transparentOverlay", capability::kSupported},
        {"alwaysOnTop", capability::kSupported},
        {"clickThrough", capability::kSupported},
        {"globalHotkey", hotkey},
        {"holdLifecycle", hotkey},
        {"displayTopology", capability::kSupported},
        {"eventTap", permissions_->current().accessibilityGranted
                         ? capability::kSupported
                         : capability::kPermissionRequired},
        {"pressureInput",
         nativeInputEnabled_ ? nativeInputCapability(snapshot) : capability::kDegraded},
        {"note",
         "macOS 1B uses the Vellum NSWindow as the overlay host. Spaces and permission behavior "
         "must remain documented as product capability state."},
    };
}

}  // namespace corvane::host
