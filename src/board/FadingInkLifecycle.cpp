/*
 * Works out how far a fading-pen stroke has faded and whether it has expired, both from the age
 * since its last sample.
 */
#include "board/FadingInkLifecycle.h"

#include <algorithm>

namespace corvane {

Instant FadingInkLifecycle::fadeStartFor(const StrokeItem& stroke) {
    const auto& samples = stroke.samples();
    return samples.empty() ? stroke.createdAt() : samples.back().timestamp();
}

double FadingInkLifecycle::fadeFactor(Duration age, Duration lifetime) {
    // Also keeps the division below away from zero.
    if (lifetime < Duration{1}) {
        return 0.0;
    }
    const double factor =
        1.0 - static_cast<double>(age.count()) / static_cast<double>(lifetime.count());
    // 250 ms of a 1000 ms lifetime gives 0.75; a negative age would exceed 1 and is cut to 1.
    return std::clamp(factor, 0.0, 1.0);
}

double FadingInkLifecycle::opacityFor(const StrokeItem& stroke, Duration lifetime, Instant now) {
    if (stroke.tool() != ToolKind::fadingPen) {
        return stroke.opacity();
    }
    return stroke.opacity() * fadeFactor(elapsedBetween(fadeStartFor(stroke), now), lifetime);
}

bool FadingInkLifecycle::isExpired(const StrokeItem& stroke, Duration lifetime, Instant now) {
    return stroke.tool() == ToolKind::fadingPen &&
           elapsedBetween(fadeStartFor(stroke), now) > lifetime;
}

}  // namespace corvane
