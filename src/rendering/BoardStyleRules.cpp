/*
 * Works out the numbers an item is painted with: opacity, thickness, rotation and whether faded
 * ink has run out. The opacity rules build on each other, with effectiveOpacity multiplying the
 * results of baseOpacity and highlightFactor by the style's own opacity. Age-based fading is left
 * to FadingInkLifecycle, and the caller passes in the time, so no clock is read here.
 */
#include "rendering/BoardStyleRules.h"

#include <numbers>

#include "board/BoardItemGeometry.h"
#include "board/FadingInkLifecycle.h"

namespace corvane {

double BoardStyleRules::highlightFactor(const BoardItem& item) {
    const bool markerStroke =
        item.kind() == BoardItemKind::stroke && item.style()->brushKind() == BrushKind::marker;
    // The conditional applies to the whole "or", so a highlighter stroke with the marker brush
    // gets 0.35 once, not 0.35 squared.
    return item.tool() == ToolKind::highlighter || markerStroke ? kHighlightFactor : 1.0;
}

double BoardStyleRules::baseOpacity(const BoardItem& item, Duration fadingInkLifetime, Instant now,
                                    bool isCurrent) {
    const StrokeItem* stroke = item.asStroke();
    if (stroke == nullptr) {
        return item.opacity();
    }
    // The age is ignored while the stroke is being drawn, or a slow stroke would start to fade
    // under the pen.
    if (isCurrent && stroke->tool() == ToolKind::fadingPen) {
        return stroke->opacity();
    }
    return FadingInkLifecycle::opacityFor(*stroke, fadingInkLifetime, now);
}

double BoardStyleRules::effectiveOpacity(const BoardItem& item, Duration fadingInkLifetime,
                                         Instant now, bool isCurrent) {
    // For example, base 0.5, style 0.8 and a highlighter give 0.5 × 0.8 × 0.35 = 0.14.
    return baseOpacity(item, fadingInkLifetime, now, isCurrent) * item.style()->opacity() *
           highlightFactor(item);
}

double BoardStyleRules::thickness(const BoardItem& item) {
    const StrokeItem* stroke = item.asStroke();
    const double thickness = stroke != nullptr
                                 ? BoardItemGeometry::effectiveStrokeThickness(*stroke)
                                 : item.style()->thickness();
    return thickness > kMaxThickness ? kMaxThickness : thickness;
}

double BoardStyleRules::rotationRadians(const ToolStyle& style) {
    return style.rotationDegrees() * std::numbers::pi / 180.0;
}

bool BoardStyleRules::isExpiredFadingInk(const BoardItem& item, Duration fadingInkLifetime,
                                         Instant now) {
    const StrokeItem* stroke = item.asStroke();
    return stroke != nullptr && FadingInkLifecycle::isExpired(*stroke, fadingInkLifetime, now);
}

}  // namespace corvane
