#pragma once

namespace corvane {

// A rectangle in board logical pixels: the area a processed frame can touch. The edges may be
// NaN or infinite when the dabs were; consumers check before they round them.
struct ProcessedStrokeBounds {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    friend bool operator==(const ProcessedStrokeBounds&, const ProcessedStrokeBounds&) = default;
};

}  // namespace corvane
