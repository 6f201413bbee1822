#pragma once

namespace corvane {

// A size in logical pixels.
struct CanvasSize {
    double width = 0.0;
    double height = 0.0;
};

// An axis-aligned rectangle in logical pixels, left <= right and top <= bottom.
struct CanvasRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

}  // namespace corvane
