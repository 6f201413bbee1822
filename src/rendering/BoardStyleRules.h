#pragma once

#include "board/BoardItem.h"
#include "rendering/canvas/CanvasPaint.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

namespace corvane {

// The style rules that the render frame (in-app painting and PNG export) and the render
// command list (native ink) share, so that both paint an item alike. Stateless.
class BoardStyleRules {
  public:
    BoardStyleRules() = delete;

    // Highlighter items, and strokes drawn with the marker brush, are painted at this share of
    // their opacity; an item that is both gets it once.
    static constexpr double kHighlightFactor = 0.35;

    static double highlightFactor(const BoardItem& item);

    // The item's opacity before the style's: a fading-pen stroke fades with its age unless it
    // is the one being drawn; every other item keeps its own opacity.
    static double baseOpacity(const BoardItem& item, Duration fadingInkLifetime, Instant now,
                              bool isCurrent);

    // base opacity × style opacity × highlight factor.
    static double effectiveOpacity(const BoardItem& item, Duration fadingInkLifetime, Instant now,
                                   bool isCurrent);

    // The thickest an item is painted, in logical pixels: a thicker one (only a damaged file
    // holds one) is painted this thick, which covers any board its shape is near, so that what
    // it shows never depends on where a number runs out. Strokes are also kept to the widest
    // stroke in device pixels (`CanvasPaint::kMaxDeviceStrokeWidth`).
    static constexpr double kMaxThickness = CanvasPaint::kMaxDeviceStrokeWidth;

    // A stroke's width scaled by its pressure (the effective stroke thickness); the style's
    // thickness for every other item; at most `kMaxThickness`.
    static double thickness(const BoardItem& item);

    // The style's rotation in radians.
    static double rotationRadians(const ToolStyle& style);

    // A stored fading-pen stroke past its lifetime: left out of frames and command lists.
    static bool isExpiredFadingInk(const BoardItem& item, Duration fadingInkLifetime, Instant now);
};

}  // namespace corvane
