#pragma once

#include "toolkit/messaging/Value.h"

namespace corvane {

// A rectangle that keeps receiving clicks in pointer mode: logical pixels from the overlay
// panel's top-left corner, y down.
struct MacOSNativeInteractiveRegion {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // {"left", "top", "right", "bottom"} as doubles.
    toolkit::Map toJsonMap() const {
        return toolkit::Map{{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
    }

    bool operator==(const MacOSNativeInteractiveRegion&) const = default;
};

}  // namespace corvane
