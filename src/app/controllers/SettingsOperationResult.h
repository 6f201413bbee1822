#pragma once

#include <optional>
#include <string_view>

#include "app/controllers/HotkeySettingsRegistrationResult.h"
#include "settings/BoardSettings.h"

namespace corvane {

// Why a settings operation did not do what it was asked.
enum class SettingsOperationFailure {
    notInitialized,      // a save before the settings were first loaded
    invalidSettings,     // a drawing-defaults patch with an unusable value
    invalidHotkeys,      // a binding without a key code, or two actions on one combination
    registrationFailed,  // the host did not take all seventeen hotkeys
    saveFailed,          // the settings file could not be written
    loadFailed,          // the settings file could not be read; the defaults are in force
};

// The failure's name, as the "settings.operation_failed" event carries it.
constexpr std::string_view settingsOperationFailureName(SettingsOperationFailure failure) {
    switch (failure) {
        case SettingsOperationFailure::notInitialized:
            return "notInitialized";
        case SettingsOperationFailure::invalidSettings:
            return "invalidSettings";
        case SettingsOperationFailure::invalidHotkeys:
            return "invalidHotkeys";
        case SettingsOperationFailure::registrationFailed:
            return "registrationFailed";
        case SettingsOperationFailure::saveFailed:
            return "saveFailed";
        case SettingsOperationFailure::loadFailed:
            return "loadFailed";
    }
    return "unknown";
}

// The answer of every settings operation: what it left in force and how it went. Built once,
// never changed.
struct SettingsOperationResult {
    // The settings in force when the operation ended (the defaults when nothing could be loaded).
    BoardSettings settings;
    // Whether the host holds the hotkeys of `settings`.
    bool hotkeysRegistered = false;
    std::optional<SettingsOperationFailure> failure;
    // The registration the operation relied on: its own, or the one still in force.
    std::optional<HotkeySettingsRegistrationResult> registration;
    // After a failure: the re-registration of the hotkeys that were in force before.
    std::optional<HotkeySettingsRegistrationResult> restoration;

    bool succeeded() const { return !failure.has_value(); }
};

}  // namespace corvane
