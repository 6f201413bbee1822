/*
 * Appends each verb with exactly the points it takes, because `forEachSubPath` finds points only
 * by counting through the verbs.
 */
#include "rendering/canvas/CanvasPath.h"

namespace corvane {

void CanvasPath::moveTo(double x, double y) {
    verbs_.push_back(Verb::move);
    points_.push_back({x, y});
    hasCurrent_ = true;
}

void CanvasPath::ensureStarted() {
    if (!hasCurrent_) {
        moveTo(0.0, 0.0);
    }
}

void CanvasPath::lineTo(double x, double y) {
    ensureStarted();
    verbs_.push_back(Verb::line);
    points_.push_back({x, y});
}

void CanvasPath::quadTo(double controlX, double controlY, double x, double y) {
    ensureStarted();
    verbs_.push_back(Verb::quad);
    points_.push_back({controlX, controlY});
    points_.push_back({x, y});
}

// Does nothing on an empty path; `hasCurrent_` stays set, so a `lineTo` after it adds no move.
void CanvasPath::close() {
    if (hasCurrent_) {
        verbs_.push_back(Verb::close);
    }
}

void CanvasPath::reserve(std::size_t points) {
    // Closes take no point, so verbs can still outgrow this.
    verbs_.reserve(points);
    points_.reserve(points);
}

}  // namespace corvane
