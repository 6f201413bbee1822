#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "rendering/BoardRenderer.h"

namespace corvane {

// The board renderer of the board surface and the PNG export. It keeps no state: painting is a
// pure function of the frame and the canvas, and every instance equals every other.
class CustomPainterBoardRenderer final : public BoardRenderer {
  public:
    // Builds the frame from the arguments and paints it.
    void paint(BoardCanvas& canvas, CanvasSize size, const BoardSession& session, Instant now,
               const BoardRenderOptions& options = {}) const override;

    BoardRenderFrame buildFrame(const BoardSession& session, CanvasSize size,
                                const BoardItemPtr& currentItem,
                                FadingInkLifetime fadingInkLifetime,
                                const std::shared_ptr<const LaserTrail>& laserTrail,
                                LaserTrailLifetime laserTrailLifetime, Instant now) const override;

    // The background (unless fully transparent) over the frame's size, then the stored items'
    // commands in order, the current item's, and the laser effects. With `visible`, commands
    // whose painted bounds lie wholly outside that logical rectangle are left out (the canvas
    // shows only that part).
    void paintFrame(BoardCanvas& canvas, const BoardRenderFrame& frame,
                    const std::optional<CanvasRect>& visible = std::nullopt) const;

    // One thing a frame paints: its background, an item's command or a laser effect. It points
    // into the frame it came from.
    using PaintStep = std::variant<const BoardBackgroundRenderCommand*,
                                   const BoardItemRenderCommand*, const BoardEffectRenderCommand*>;

    // What `paintFrame` paints, in its order: the background when it shows, the stored items,
    // the current item and the laser effects.
    static std::vector<PaintStep> paintSteps(const BoardRenderFrame& frame);
    void paintStep(BoardCanvas& canvas, const PaintStep& step) const;
    // The logical rectangle a step paints within; none when it may paint anywhere.
    static std::optional<CanvasRect> boundsOf(const PaintStep& step);

    // One item: strokes to the stroke painter, everything else to the annotation painter.
    void paintCommand(BoardCanvas& canvas, const BoardItemRenderCommand& command) const;

    // The paint an item is drawn with: its colour at its opacity, stroked at its thickness, a
    // square cap for the marker brush (else round), round joins, anti-aliased.
    static CanvasPaint basePaintFor(const BoardPaintStyle& style);

    friend bool operator==(const CustomPainterBoardRenderer&, const CustomPainterBoardRenderer&) {
        return true;
    }
};

}  // namespace corvane
