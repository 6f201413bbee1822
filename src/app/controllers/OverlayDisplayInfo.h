#pragma once

#include <string>

namespace corvane {

// A rectangle in global logical pixels.
struct OverlayDisplayBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // Every number finite, the far edges finite too, and a size above zero.
    bool isUsable() const;

    friend bool operator==(const OverlayDisplayBounds&, const OverlayDisplayBounds&) = default;
};

// One display as the user interface lists it.
struct OverlayDisplayInfo {
    std::string id;
    OverlayDisplayBounds bounds;         // the whole display
    OverlayDisplayBounds visibleBounds;  // without the areas the system keeps for itself
    double scaleFactor = 1;
    bool primary = false;

    // A non-blank id, usable bounds and a finite scale above zero.
    bool isUsable() const;
    // "1920 x 1080", then " primary" for the primary display; sizes rounded half away from zero.
    std::string label() const;
};

}  // namespace corvane
