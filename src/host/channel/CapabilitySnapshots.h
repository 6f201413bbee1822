#pragma once

#include <string_view>

#include "host/keys/MacOSHotkeyService.h"
#include "host/window/PermissionProbe.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// What the host can do here, as maps of capability words; computed afresh at every call.
class CapabilitySnapshots {
  public:
    CapabilitySnapshots(const PermissionProbe& permissions, const MacOSHotkeyService& hotkeys,
                        bool nativeInputEnabled)
        : permissions_(&permissions), hotkeys_(&hotkeys), nativeInputEnabled_(nativeInputEnabled) {}

    // "accessibility", "inputMonitoring", "needsUserAction", "note".
    toolkit::Map permissionSnapshot() const;
    static std::string_view nativeInputCapability(const toolkit::Map& snapshot);
    std::string_view hotkeyCapability(const toolkit::Map& snapshot) const;
    // The nine entries of "getCapabilities".
    toolkit::Map capabilitySnapshot() const;

  private:
    const PermissionProbe* permissions_;
    const MacOSHotkeyService* hotkeys_;
    bool nativeInputEnabled_;
};

}  // namespace corvane::host
