/*
 * Keeps one constant table per enumeration and answers both directions from it, value to word and
 * word to value. Since both directions read the same rows, a word written here reads back as the
 * value it came from. The readers replace a failed lookup with a fixed fallback, so callers never
 * see a missing value.
 */
#include "platform/PlatformWords.h"

#include "platform/WordTable.h"

namespace corvane {
namespace {

// A new enumerator needs a row and a larger count here. Without the row the code still compiles,
// but its name comes back empty and its word reads as degraded.
constexpr WordTable<CapabilityState, 5> kCapabilityWords({{
    {CapabilityState::supported, "supported"},
    {CapabilityState::unsupported, "unsupported"},
    {CapabilityState::permissionRequired, "permissionRequired"},
    {CapabilityState::temporarilyUnavailable, "temporarilyUnavailable"},
    {CapabilityState::degraded, "degraded"},
}});

constexpr WordTable<PlatformServiceKind, 8> kServiceWords({{
    {PlatformServiceKind::overlayWindow, "overlayWindow"},
    {PlatformServiceKind::overlayCompositor, "overlayCompositor"},
    {PlatformServiceKind::pointerMode, "pointerMode"},
    {PlatformServiceKind::hotkey, "hotkey"},
    {PlatformServiceKind::input, "input"},
    {PlatformServiceKind::displayTopology, "displayTopology"},
    {PlatformServiceKind::permission, "permission"},
    {PlatformServiceKind::recording, "recording"},
}});

// Two of these words, unsupported and temporarilyUnavailable, also name capability states;
// separate tables keep each lookup within its own enumeration.
constexpr WordTable<NativeFailureCode, 9> kFailureWords({{
    {NativeFailureCode::unavailable, "unavailable"},
    {NativeFailureCode::permissionDenied, "permissionDenied"},
    {NativeFailureCode::unsupported, "unsupported"},
    {NativeFailureCode::invalidConfig, "invalidConfig"},
    {NativeFailureCode::diskFull, "diskFull"},
    {NativeFailureCode::saveFailed, "saveFailed"},
    {NativeFailureCode::timeout, "timeout"},
    {NativeFailureCode::temporarilyUnavailable, "temporarilyUnavailable"},
    {NativeFailureCode::unexpected, "unexpected"},
}});

}  // namespace

std::string_view capabilityStateName(CapabilityState state) {
    return kCapabilityWords.name(state);
}

std::string_view platformServiceKindName(PlatformServiceKind kind) {
    return kServiceWords.name(kind);
}

std::string_view nativeFailureCodeName(NativeFailureCode code) {
    return kFailureWords.name(code);
}

// "Supported" with a capital matches no row and gives degraded, so a caller cannot tell a reported
// degraded from an unknown word.
CapabilityState capabilityStateFromName(std::string_view name) {
    return kCapabilityWords.find(name).value_or(CapabilityState::degraded);
}

PlatformServiceKind platformServiceKindFromName(std::string_view name) {
    return kServiceWords.find(name).value_or(PlatformServiceKind::overlayWindow);
}

NativeFailureCode nativeFailureCodeFromName(std::string_view name) {
    return kFailureWords.find(name).value_or(NativeFailureCode::unexpected);
}

}  // namespace corvane
