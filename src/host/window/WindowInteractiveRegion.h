#pragma once

namespace corvane::host {

// An area of the overlay that keeps taking clicks in pointer mode, in logical pixels from the
// window's top-left corner, y down. A stored region always has left < right and top < bottom.
struct WindowInteractiveRegion {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const WindowInteractiveRegion&) const = default;
};

}  // namespace corvane::host
