#pragma once

namespace corvane {

// One brush dab of a processed stroke. Plain immutable value; coordinates in board logical
// pixels, the rotation in radians.
struct ProcessedInkDab {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double opacity = 0.0;      // 0..1
    double velocity = 0.0;     // px per second
    double rotation = 0.0;     // radians
    double aspectRatio = 1.0;  // footprint length to width; the engines give at least 1
    double hardness = 0.0;     // 0..1
    double grain = 0.0;        // 0..1
};

}  // namespace corvane
