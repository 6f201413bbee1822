#pragma once

#include "board/BoardBounds.h"
#include "board/BoardItem.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/canvas/BoardCanvas.h"

namespace corvane {

// Draws the items that are not free-hand strokes: lines, arrows (an open V head), rectangles and
// ellipses, text annotations and numbered markers. Stateless; text layouts are made for each
// paint.
class BoardAnnotationPainter {
  public:
    static constexpr int kTextWeight = 600;
    static constexpr double kTextLineHeight = 1.1;
    static constexpr int kMarkerLabelWeight = 700;
    static constexpr ArgbColor kDarkLabel{0xFF101010u};
    static constexpr ArgbColor kLightLabel{0xFFFFFFFFu};

    static const BoardAnnotationPainter& instance();

    // With the renderer's base paint (stroke, the style's thickness, round cap and join).
    void paintShape(BoardCanvas& canvas, const ShapeItem& item, const CanvasPaint& paint) const;
    void paintTextAnnotation(BoardCanvas& canvas, const TextAnnotationItem& item,
                             const BoardPaintStyle& style) const;
    void paintNumberedMarker(BoardCanvas& canvas, const NumberedMarkerItem& item,
                             const BoardPaintStyle& style) const;

    static void paintArrow(BoardCanvas& canvas, const ShapeItem& item, const CanvasPaint& paint);
    static CanvasRect rectFromBounds(const BoardBounds& bounds);
    // Near-black on light colours (relative luminance above 0.55), white otherwise.
    static ArgbColor contrastColorFor(ArgbColor color);
    static double relativeLuminance(ArgbColor color);
};

}  // namespace corvane
