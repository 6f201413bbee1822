#pragma once

namespace corvane {

// A screen frame in the host's screen coordinates, in points.
struct DisplayBounds {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    // Finite, with finite far edges and a positive size: a frame a window can take.
    bool isUsable() const;

    bool operator==(const DisplayBounds&) const = default;
};

}  // namespace corvane
