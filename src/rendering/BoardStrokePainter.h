#pragma once

#include <optional>
#include <vector>

#include "board/BoardItem.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/canvas/BoardCanvas.h"

namespace corvane {

// Paints one stroke item from its raw samples in the look of its brush: a plain pen line, a
// pressure-tapered ribbon, a calligraphy nib ribbon, a flat marker, a pencil with fibres, an ink
// brush with streaks or a dry brush with bristles. Every texture is a fixed function of sample
// positions and indices (sines, no random source), so a stroke looks the same on every paint.
// Stateless.
class BoardStrokePainter {
  public:
    // Far-apart samples (or absurd widths from a damaged file) would ask for unbounded numbers
    // of fibres or bristles per segment; beyond these the texture is dense anyway.
    static constexpr int kMaxFibresPerSegment = 4096;
    static constexpr int kMaxBristlesPerSegment = 64;

    struct Vector {
        double x;
        double y;
    };

    static const BoardStrokePainter& instance();

    // `paint` is the renderer's base paint: stroke style, width = the style's thickness, the
    // style's cap, round join, colour = the style colour at the style opacity.
    void paintStroke(BoardCanvas& canvas, const StrokeItem& item, const CanvasPaint& paint,
                     const BoardPaintStyle& style) const;

    // Move to the first sample; a line to the second when there are two; otherwise a quadratic
    // segment through each inner sample to the midpoint of it and the next, then a line to the
    // last.
    static CanvasPath pathFromInkSamples(const std::vector<InkInputSample>& samples);
    // The same over points; moves to the first point only when `moveToFirst` is set.
    static void appendSmoothedPolyline(CanvasPath& path,
                                       const std::vector<CanvasPath::Point>& points,
                                       bool moveToFirst);
    // The direction at sample i (not normalised); zero only where all neighbours coincide.
    static Vector sampleTangent(const std::vector<InkInputSample>& samples, std::size_t i);
    // The share of the full width at t (0..1 along the stroke); never below 0.08.
    static double taperFactor(double t, double startTaper, double endTaper);
    // The closed outline of a pressure-tapered ribbon (forms `tapered` and `inkBrush`), or none
    // when fewer than two samples have a direction.
    static std::optional<CanvasPath> ribbonPathFor(const std::vector<InkInputSample>& samples,
                                                   const BoardPaintStyle& style);
    // The closed outline of a calligraphy nib ribbon, or none for fewer than two samples.
    static std::optional<CanvasPath> calligraphyRibbonPathFor(
        const std::vector<InkInputSample>& samples, const BoardPaintStyle& style);

  private:
    static void paintPolyline(BoardCanvas& canvas, const std::vector<InkInputSample>& samples,
                              const CanvasPaint& paint);
    static void paintTaperedRibbon(BoardCanvas& canvas, const std::vector<InkInputSample>& samples,
                                   const CanvasPaint& paint, const BoardPaintStyle& style);
    static void paintInkBrushTexture(BoardCanvas& canvas,
                                     const std::vector<InkInputSample>& samples,
                                     const CanvasPaint& paint, const BoardPaintStyle& style);
    static void paintPencil(BoardCanvas& canvas, const std::vector<InkInputSample>& samples,
                            const CanvasPaint& paint, const BoardPaintStyle& style);
    static void paintDryBrush(BoardCanvas& canvas, const std::vector<InkInputSample>& samples,
                              const CanvasPaint& paint, const BoardPaintStyle& style);
};

}  // namespace corvane
