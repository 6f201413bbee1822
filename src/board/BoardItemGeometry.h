#pragma once

#include "board/BoardBounds.h"
#include "board/BoardItem.h"
#include "board/BoardPoint.h"

namespace corvane {

// Bounding boxes, the drawn width of strokes and the eraser hit test of board items. Stateless.
class BoardItemGeometry {
  public:
    BoardItemGeometry() = delete;

    // The bounds of any item, by kind.
    static BoardBounds boundsOf(const BoardItem& item);

    // The disc of radius + style thickness / 2 around the centre.
    static BoardBounds numberedMarkerBounds(const NumberedMarkerItem& marker);
    // From the anchor, (UTF-16 length × s × 0.62, at least 32) wide and s × 1.25 high, with the
    // font size s clamped to 8..96; the style thickness plays no part.
    static BoardBounds textAnnotationBounds(const TextAnnotationItem& text);
    // The box spanned by start and end, inflated by half the style thickness, for every shape.
    static BoardBounds shapeBounds(const ShapeItem& shape);
    // The box of every sample position inflated by half the effective thickness; (0, 0, 0, 0)
    // for a stroke without samples.
    static BoardBounds strokeBounds(const StrokeItem& stroke);

    // The style thickness, scaled by the largest device-reported pressure (clamped to 0.25..2.0)
    // when any sample reported one.
    static double effectiveStrokeThickness(const StrokeItem& stroke);

    // True when an eraser of `radius` centred on `point` touches the item. Rejects by bounding
    // box first; only outlines of rectangles and ellipses are hit, the whole box of a text.
    static bool hitTestEraser(const BoardItem& item, BoardPoint point, double radius);
};

}  // namespace corvane
