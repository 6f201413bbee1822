#pragma once

#include <string_view>

namespace corvane {

// The three word lists of the host channel. Each value travels as its name; the declaration
// order is part of the contract (the runtime derives severities from it).

// The host's view of a service after a call.
enum class CapabilityState {
    supported,
    unsupported,
    permissionRequired,
    temporarilyUnavailable,
    degraded
};

// The service a failure belongs to.
enum class PlatformServiceKind {
    overlayWindow,
    overlayCompositor,
    pointerMode,
    hotkey,
    input,
    displayTopology,
    permission,
    recording,
};

// Why a host call failed.
enum class NativeFailureCode {
    unavailable,
    permissionDenied,
    unsupported,
    invalidConfig,
    diskFull,
    saveFailed,
    timeout,
    temporarilyUnavailable,
    unexpected,
};

std::string_view capabilityStateName(CapabilityState state);
std::string_view platformServiceKindName(PlatformServiceKind kind);
std::string_view nativeFailureCodeName(NativeFailureCode code);

// Exact, case-sensitive readers of the words. A word the host may send but this side does not
// know reads as the most cautious value: degraded, overlayWindow and unexpected.
CapabilityState capabilityStateFromName(std::string_view name);
PlatformServiceKind platformServiceKindFromName(std::string_view name);
NativeFailureCode nativeFailureCodeFromName(std::string_view name);

}  // namespace corvane
