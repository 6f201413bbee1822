#pragma once

#include "settings/BoardSettings.h"

namespace corvane {

// What a settings operation left in force: the settings, and whether the host holds their
// hotkeys.
struct SettingsOperationResult {
    BoardSettings settings;
    bool hotkeysRegistered = false;
};

}  // namespace corvane
