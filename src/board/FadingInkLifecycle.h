#pragma once

#include "board/BoardItem.h"
#include "time/Instant.h"

namespace corvane {

// Timing of fading-pen strokes: they fade out after the pen is lifted and then expire. Ages are
// `now` minus the fade start in whole microseconds, negative when `now` lies before it.
class FadingInkLifecycle {
  public:
    FadingInkLifecycle() = delete;

    // The timestamp of the last sample, or the creation time of a stroke without samples.
    static Instant fadeStartFor(const StrokeItem& stroke);

    // The stroke's own opacity for any tool but the fading pen. For a fading-pen stroke: 0.0 for
    // a lifetime below one microsecond, else opacity × (1 − age / lifetime) with the factor
    // clamped to 0..1.
    static double opacityFor(const StrokeItem& stroke, Duration lifetime, Instant now);

    // True only for a fading-pen stroke whose age is greater than `lifetime`.
    static bool isExpired(const StrokeItem& stroke, Duration lifetime, Instant now);

    // 1 − age / lifetime clamped to 0..1; 0.0 for a lifetime below one microsecond. The one
    // linear fade shared by laser points and fading ink.
    static double fadeFactor(Duration age, Duration lifetime);
};

}  // namespace corvane
