#pragma once

#include <vector>

#include "platform/HotkeyService.h"

namespace corvane {

// How one registration of the seventeen hotkeys ended: the actions the host did not take (in
// registration order; empty when all were taken) and whether the host asked for a permission on
// the way.
struct HotkeySettingsRegistrationResult {
    std::vector<HotkeyAction> failedActions;
    bool permissionRequired = false;

    bool succeeded() const { return failedActions.empty(); }

    friend bool operator==(const HotkeySettingsRegistrationResult&,
                           const HotkeySettingsRegistrationResult&) = default;
};

}  // namespace corvane
