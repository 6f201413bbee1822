#pragma once

namespace corvane {

// A rectangle of the overlay window, in logical pixels from its top-left corner, that keeps
// taking clicks while the window lets clicks through elsewhere.
struct OverlayInteractiveRegion {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    friend bool operator==(const OverlayInteractiveRegion&,
                           const OverlayInteractiveRegion&) = default;
};

}  // namespace corvane
