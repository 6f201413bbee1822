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
    paintFrame(canvas, buildFrame(session, size, options.currentItem, options.fadingInkLifetime,
                                  options.laserTrail, options.laserTrailLifetime, now));
}

BoardRenderFrame CustomPainterBoardRenderer::buildFrame(
    const BoardSession& session, CanvasSize size, const BoardItemPtr& currentItem,
    Duration fadingInkLifetime, const std::shared_ptr<const LaserTrail>& laserTrail,
    Duration laserTrailLifetime, Instant now) const {
    return BoardFrameBuilder().buildFrame(session, size, currentItem, fadingInkLifetime, laserTrail,
                                          laserTrailLifetime, now);
}

CanvasPaint CustomPainterBoardRenderer::basePaintFor(const BoardPaintStyle& style) {
    return CanvasPaint::stroked(
        boardColorWithOpacity(style.color, style.opacity), style.thickness,
        style.capPolicy == StrokeCapPolicy::square ? StrokeCap::square : StrokeCap::round,
        StrokeJoin::round);
}

void CustomPainterBoardRenderer::paintCommand(BoardCanvas& canvas,
                                              const BoardItemRenderCommand& command) const {
    if (command.item == nullptr) {
        return;
    }
    const CanvasPaint paint = basePaintFor(command.style);
    const BoardItem& item = *command.item;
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

void CustomPainterBoardRenderer::paintFrame(BoardCanvas& canvas, const BoardRenderFrame& frame,
                                            const std::optional<CanvasRect>& visible) const {
    const auto shows = [&](const auto& command) {
        if (!visible) {
            return true;
        }
        const std::optional<CanvasRect> bounds = BoardPaintBounds::of(command);
        return !bounds || BoardPaintBounds::intersects(*bounds, *visible);
    };
    const BoardBackgroundRenderCommand& background = frame.background();
    if (background.color.alpha() != 0) {
        canvas.drawRect({0.0, 0.0, background.size.width, background.size.height},
                        CanvasPaint::filled(background.color));
    }
    for (const BoardItemRenderCommand& command : frame.itemCommands()) {
        if (shows(command)) {
            paintCommand(canvas, command);
        }
    }
    for (const BoardItemRenderCommand& command : frame.currentItemCommands()) {
        if (shows(command)) {
            paintCommand(canvas, command);
        }
    }
    for (const BoardEffectRenderCommand& effect : frame.effectCommands()) {
        if (!shows(effect)) {
            continue;
        }
        if (effect.primitive == BoardEffectPrimitive::laserTrailHead) {
            BoardEffectPainter::instance().paintLaserHead(canvas, effect);
        } else {
            BoardEffectPainter::instance().paintLaserPathCommand(canvas, effect);
        }
    }
}

}  // namespace corvane
