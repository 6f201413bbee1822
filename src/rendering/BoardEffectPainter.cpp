/*
 * Paints the laser commands of a frame as stacked layers, from a wide blurred glow up to a narrow
 * bright centre. A trail command's points are first joined into one smoothed path, which each
 * layer then strokes again. The command's opacity scales every layer, so the whole laser fades
 * together.
 */
#include "rendering/BoardEffectPainter.h"

#include "rendering/BoardRenderColor.h"

namespace corvane {

const BoardEffectPainter& BoardEffectPainter::instance() {
    static const BoardEffectPainter painter;
    return painter;
}

void BoardEffectPainter::paintLaserHead(BoardCanvas& canvas,
                                        const BoardEffectRenderCommand& command) const {
    const double x = command.opacity;
    CanvasPaint glow = CanvasPaint::filled(boardColorWithOpacity(kGlowColor, 0.35 * x));
    glow.blurSigma = kHeadGlowSigma;
    canvas.drawCircle(command.point, 12.0, glow);
    canvas.drawCircle(command.point, 4.8,
                      CanvasPaint::filled(boardColorWithOpacity(kCoreColor, x)));
    canvas.drawCircle(command.point, 2.24,
                      CanvasPaint::filled(boardColorWithOpacity(kHeadCentreColor, x)));
}

// Each inner point is a control point and each curve ends halfway to the next point, so the curves
// join smoothly without passing through the inner points. The points (0, 0), (10, 0), (10, 10)
// give a curve to (10, 5) bent towards (10, 0), then a line to (10, 10). A single point gives only
// a move, and no points an empty path.
CanvasPath BoardEffectPainter::pathFromPoints(const std::vector<BoardPoint>& points) {
    CanvasPath path;
    const std::size_t n = points.size();
    if (n == 0) {
        return path;
    }
    path.reserve(2 * n);
    path.moveTo(points[0].x(), points[0].y());
    if (n == 2) {
        path.lineTo(points[1].x(), points[1].y());
        return path;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const BoardPoint& control = points[i];
        const BoardPoint& next = points[i + 1];
        path.quadTo(control.x(), control.y(), (control.x() + next.x()) / 2.0,
                    (control.y() + next.y()) / 2.0);
    }
    if (n > 1) {
        path.lineTo(points[n - 1].x(), points[n - 1].y());
    }
    return path;
}

// The order matters: each stroke is narrower than the one before and leaves its edges showing. At
// opacity 0.5 the four are drawn at 0.14, 0.41, 0.36 and 0.25. Only the glow is blurred.
void BoardEffectPainter::paintLaserPath(BoardCanvas& canvas, const CanvasPath& path,
                                        double opacity) {
    CanvasPaint glow =
        CanvasPaint::stroked(boardColorWithOpacity(kGlowColor, 0.28 * opacity), 20.8);
    glow.blurSigma = kLineGlowSigma;
    canvas.drawPath(path, glow);
    canvas.drawPath(path,
                    CanvasPaint::stroked(boardColorWithOpacity(kRimColor, 0.82 * opacity), 9.2));
    canvas.drawPath(path,
                    CanvasPaint::stroked(boardColorWithOpacity(kCoreColor, 0.72 * opacity), 4.64));
    canvas.drawPath(
        path, CanvasPaint::stroked(boardColorWithOpacity(kLineCentreColor, 0.5 * opacity), 1.76));
}

void BoardEffectPainter::paintLaserPathCommand(BoardCanvas& canvas,
                                               const BoardEffectRenderCommand& command) const {
    if (command.points.size() < 2) {
        return;
    }
    paintLaserPath(canvas, pathFromPoints(command.points), command.opacity);
}

}  // namespace corvane
