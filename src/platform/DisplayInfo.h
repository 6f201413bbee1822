#pragma once

#include <string>

#include "platform/DisplayBounds.h"

namespace corvane {

// One screen as the host reports it.
struct DisplayInfo {
    // "screen-" followed by a number.
    std::string displayId;
    DisplayBounds bounds;
    // The frame without menu bar and dock.
    DisplayBounds visibleBounds;
    double scaleFactor = 1.0;
    bool primary = false;

    // A named screen with usable frames and a positive finite scale; malformed host entries read
    // with defaults and fail this, so callers filter with it.
    bool isUsable() const;

    bool operator==(const DisplayInfo&) const = default;
};

}  // namespace corvane
