/*
 * Turns a board session into a frame of commands and draws that frame on a canvas. Painting goes
 * through paintSteps, which flattens the frame into one list from back to front, and paintStep,
 * which hands each entry to the painter for its kind. The steps are pointers into the frame, so
 * the frame must stay alive and unchanged while they are in use.
 */
#include "rendering/CustomPainterBoardRenderer.h"

#include "rendering/BoardAnnotationPainter.h"
#include "rendering/BoardEffectPainter.h"
#include "rendering/BoardFrameBuilder.h"
#include "rendering/BoardPaintBounds.h"
#include "rendering/BoardRenderColor.h"
#include "rendering/BoardStrokePainter.h"

namespace corvane {

void CustomPainterBoardRenderer::paint(BoardCanvas& canvas, CanvasSize size,
                                       const BoardSession& session, Instant now,
                                       const BoardRenderOptions& options) const {
    // The frame is a temporary that lives until paintFrame returns, which is long enough for the
    // step pointers taken from it.
    paintFrame(canvas, buildFrame(session, size, options.currentItem,
                                  FadingInkLifetime(options.fadingInkLifetime), options.laserTrail,
                                  LaserTrailLifetime(options.laserTrailLifetime), now));
}

BoardRenderFrame CustomPainterBoardRenderer::buildFrame(
    const BoardSession& session, CanvasSize size, const BoardItemPtr& currentItem,
    FadingInkLifetime fadingInkLifetime, const std::shared_ptr<const LaserTrail>& laserTrail,
    LaserTrailLifetime laserTrailLifetime, Instant now) const {
    return BoardFrameBuilder().buildFrame(session, size, currentItem, fadingInkLifetime, laserTrail,
                                          laserTrailLifetime, now);
}

// The style's opacity is folded into the colour here. Any cap policy other than square gives a
// round cap, and joins are round whatever the style says.
CanvasPaint CustomPainterBoardRenderer::basePaintFor(const BoardPaintStyle& style) {
    return CanvasPaint::stroked(
        boardColorWithOpacity(style.color, style.opacity), style.thickness,
        style.capPolicy == StrokeCapPolicy::square ? StrokeCap::square : StrokeCap::round,
        StrokeJoin::round);
}

void CustomPainterBoardRenderer::paintCommand(BoardCanvas& canvas,
                                              const BoardItemRenderCommand& command) const {
    // A command without an item draws nothing; the check has to come before the dereference below.
    if (command.item == nullptr) {
        return;
    }
    const CanvasPaint paint = basePaintFor(command.style);
    const BoardItem& item = *command.item;
    // Each cast gives null for other kinds, so at most one branch runs, and an item that matches
    // none is silently not drawn. A new item kind needs its own branch here. Shapes take just the
    // base paint, text and markers just the style, and strokes both.
    if (const StrokeItem* stroke = item.asStroke()) {
        BoardStrokePainter::instance().paintStroke(canvas, *stroke, paint, command.style);
    } else if (const ShapeItem* shape = item.asShape()) {
        BoardAnnotationPainter::instance().paintShape(canvas, *shape, paint);
    } else if (const TextAnnotationItem* text = item.asTextAnnotation()) {
        BoardAnnotationPainter::instance().paintTextAnnotation(canvas, *text, command.style);
    } else if (const NumberedMarkerItem* marker = item.asNumberedMarker()) {
        BoardAnnotationPainter::instance().paintNumberedMarker(canvas, *marker, command.style);
    }
}

// The order of the list is the painting order: background, stored items, the item being drawn,
// then effects, so later entries cover earlier ones.
std::vector<CustomPainterBoardRenderer::PaintStep> CustomPainterBoardRenderer::paintSteps(
    const BoardRenderFrame& frame) {
    std::vector<PaintStep> steps;
    // The 1 is for the background. The sum is an upper bound, so the vector does not grow while it
    // is filled: 10 items, 1 current command and 2 effects reserve 14 places, of which 13 are used
    // when the background is clear.
    steps.reserve(1 + frame.itemCommands().size() + frame.currentItemCommands().size() +
                  frame.effectCommands().size());
    // A fully transparent background gets no step, so whatever the canvas already holds stays as
    // it is.
    if (frame.background().color.alpha() != 0) {
        steps.emplace_back(&frame.background());
    }
    for (const BoardItemRenderCommand& command : frame.itemCommands()) {
        steps.emplace_back(&command);
    }
    for (const BoardItemRenderCommand& command : frame.currentItemCommands()) {
        steps.emplace_back(&command);
    }
    for (const BoardEffectRenderCommand& effect : frame.effectCommands()) {
        steps.emplace_back(&effect);
    }
    return steps;
}

void CustomPainterBoardRenderer::paintStep(BoardCanvas& canvas, const PaintStep& step) const {
    if (const auto* background = std::get_if<const BoardBackgroundRenderCommand*>(&step)) {
        canvas.drawRect({0.0, 0.0, (*background)->size.width, (*background)->size.height},
                        CanvasPaint::filled((*background)->color));
    } else if (const auto* command = std::get_if<const BoardItemRenderCommand*>(&step)) {
        paintCommand(canvas, **command);
    } else {
        // With the background and item cases ruled out, paintSteps leaves just effects. Every
        // primitive other than the laser head is painted as a path.
        const BoardEffectRenderCommand& effect = *std::get<const BoardEffectRenderCommand*>(step);
        if (effect.primitive == BoardEffectPrimitive::laserTrailHead) {
            BoardEffectPainter::instance().paintLaserHead(canvas, effect);
        } else {
            BoardEffectPainter::instance().paintLaserPathCommand(canvas, effect);
        }
    }
}

// No value means that the step has no limits to test, so paintFrame never skips it.
std::optional<CanvasRect> CustomPainterBoardRenderer::boundsOf(const PaintStep& step) {
    if (const auto* command = std::get_if<const BoardItemRenderCommand*>(&step)) {
        return BoardPaintBounds::of(**command);
    }
    if (const auto* effect = std::get_if<const BoardEffectRenderCommand*>(&step)) {
        return BoardPaintBounds::of(**effect);
    }
    return std::nullopt;  // the background covers the whole canvas
}

void CustomPainterBoardRenderer::paintFrame(BoardCanvas& canvas, const BoardRenderFrame& frame,
                                            const std::optional<CanvasRect>& visible) const {
    for (const PaintStep& step : paintSteps(frame)) {
        if (visible) {
            const std::optional<CanvasRect> bounds = boundsOf(step);
            // An item spanning x 150 to 200 is skipped when the visible area ends at x 100. The
            // bounds must therefore take in everything the painter draws, or a mark reaching into
            // the visible area would go missing. Skipping leaves the order of the remaining steps
            // unchanged.
            if (bounds && !BoardPaintBounds::intersects(*bounds, *visible)) {
                continue;
            }
        }
        paintStep(canvas, step);
    }
}

}  // namespace corvane
