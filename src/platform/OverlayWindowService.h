#pragma once

#include "platform/DisplayBounds.h"
#include "platform/PlatformCallResult.h"
#include "toolkit/async/Future.h"

namespace corvane {

// How the overlay panel should look and sit.
struct OverlayWindowConfiguration {
    bool visible = true;
    bool borderless = true;
    bool transparent = true;
    bool alwaysOnTop = true;

    bool operator==(const OverlayWindowConfiguration&) const = default;
};

// The host keeps the panel's state; a success carries no data of its own.
struct OverlayWindowState {
    bool operator==(const OverlayWindowState&) const = default;
};

class OverlayWindowService {
  public:
    virtual ~OverlayWindowService() = default;
    // Shows or hides the panel and applies its styles.
    virtual toolkit::Future<PlatformCallResult<OverlayWindowState>> configure(
        const OverlayWindowConfiguration& configuration) = 0;
    // Moves the panel to a frame; every success carries true.
    virtual toolkit::Future<PlatformCallResult<bool>> setBounds(const DisplayBounds& bounds) = 0;
};

}  // namespace corvane
