/*
 * Draws the toolbar's icons as vector shapes in a fixed 24-unit space. paintToolbarGlyph maps that
 * space onto the caller's box, makes a GlyphPen in the wanted colour and lets drawGlyph choose the
 * drawing. The drawings share the pen's current mode, outline or fill, so the order of their calls
 * matters: a mode holds for whatever is drawn after it. A new pen is made for each glyph, so a
 * mode never carries over to the next one.
 */
#include "ui/faces/ToolbarGlyph.h"

#include <array>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace corvane {

namespace {

// Used both for scaling to the box and for mirroring, so the coordinates in the drawings below
// depend on it.
constexpr double kGrid = 24.0;
constexpr double kLine = 2.0;

// Draws on the 24-unit grid: strokes are 2 units wide with round caps and joins.
class GlyphPen {
  public:
    // Starts in outline mode, which is why most drawings set no mode before their first stroke.
    GlyphPen(QPainter& painter, const QColor& color) : painter_(painter), color_(color) {
        outline();
    }

    void outline(double width = kLine) {
        painter_.setPen(QPen(color_, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.setBrush(Qt::NoBrush);
    }
    // Fill drops the pen, so a filled shape ends exactly at its geometry, while an outlined one
    // reaches half a line width beyond it.
    void fill() {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(color_);
    }

    void line(double x1, double y1, double x2, double y2) {
        painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void polyline(std::initializer_list<QPointF> points) {
        painter_.drawPolyline(QPolygonF(QList<QPointF>(points)));
    }
    void polygon(std::initializer_list<QPointF> points) {
        painter_.drawPolygon(QPolygonF(QList<QPointF>(points)));
    }
    void circle(double cx, double cy, double r) { painter_.drawEllipse(QPointF(cx, cy), r, r); }
    void path(const QPainterPath& path) { painter_.drawPath(path); }
    void rect(double x, double y, double w, double h, double radius = 0.0) {
        painter_.drawRoundedRect(QRectF(x, y, w, h), radius, radius);
    }
    // An arc of the circle around (cx, cy) from `startDegrees` over `spanDegrees`, counter-
    // clockwise for positive spans, 0 degrees at three o'clock.
    void arc(double cx, double cy, double r, double startDegrees, double spanDegrees) {
        const QRectF box(cx - r, cy - r, 2.0 * r, 2.0 * r);
        // Qt counts arc angles in sixteenths of a degree: 100 degrees becomes 1600. Rounding comes
        // before the cast, which would otherwise cut towards zero.
        painter_.drawArc(box, static_cast<int>(std::lround(startDegrees * 16.0)),
                         static_cast<int>(std::lround(spanDegrees * 16.0)));
    }

  private:
    QPainter& painter_;
    QColor color_;
};

// A point on the circle around (cx, cy) at `degrees`, counter-clockwise from three o'clock in a
// y-down space.
QPointF onCircle(double cx, double cy, double r, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because y grows downwards: 90 degrees on a circle of radius 7 around
    // (12, 12) gives (12, 5), the top.
    return {cx + r * std::cos(radians), cy - r * std::sin(radians)};
}

void drawCurvedArrow(GlyphPen& pen, bool mirrored) {
    // The undo arrow: a hook bending back to the left, with its head at the left end.
    QPainterPath hook;
    hook.moveTo(4.5, 10.0);
    hook.lineTo(14.0, 10.0);
    hook.cubicTo(17.9, 10.0, 20.0, 12.6, 20.0, 15.0);
    hook.cubicTo(20.0, 17.4, 17.9, 19.5, 14.0, 19.5);
    hook.lineTo(9.0, 19.5);
    QTransform mirror;
    if (mirrored) {
        // Maps x to 24 - x and leaves y alone, so the arrow's tip moves from (4.5, 10) to (19.5,
        // 10). Without mirroring the transform stays the identity.
        mirror = QTransform(-1.0, 0.0, 0.0, 1.0, kGrid, 0.0);
    }
    pen.path(mirror.map(hook));
    QPainterPath head;
    head.moveTo(8.5, 6.0);
    head.lineTo(4.5, 10.0);
    head.lineTo(8.5, 14.0);
    pen.path(mirror.map(head));
}

void drawPin(GlyphPen& pen) {
    QPainterPath drop;
    drop.moveTo(12.0, 21.0);
    drop.cubicTo(12.0, 21.0, 5.0, 14.5, 5.0, 9.5);
    // The arc's circle has its centre at (12, 9.5) and radius 7, so 180 degrees is (5, 9.5), just
    // where the curve before it ends, and no joining line appears. The negative span runs
    // clockwise over the top to (19, 9.5), where the last curve sets out.
    drop.arcTo(QRectF(5.0, 2.5, 14.0, 14.0), 180.0, -180.0);
    drop.cubicTo(19.0, 14.5, 12.0, 21.0, 12.0, 21.0);
    pen.path(drop);
    pen.circle(12.0, 9.5, 2.5);
}

void drawRestart(GlyphPen& pen) {
    // The arc runs counter-clockwise from 100 to 390 degrees, which is 30, and leaves a gap of 70
    // degrees at the upper right. The head's tip sits where the arc starts, at about (10.8, 6.1);
    // its angle must stay equal to the start angle here.
    pen.arc(12.0, 13.0, 7.0, 100.0, 290.0);
    const QPointF end = onCircle(12.0, 13.0, 7.0, 100.0);
    pen.polyline({{end.x() + 3.5, end.y() - 3.0}, end, {end.x() + 3.5, end.y() + 3.0}});
}

void drawGesture(GlyphPen& pen) {
    QPainterPath wave;
    wave.moveTo(3.5, 15.0);
    // Around the first two joints the control points lie in line with the joint, as (9.5, 6),
    // (10.5, 9) and (11.5, 12) do, so the stroke bends there without a corner. Moving one of them
    // alone would put a kink in it.
    wave.cubicTo(6.0, 7.0, 9.5, 6.0, 10.5, 9.0);
    wave.cubicTo(11.5, 12.0, 7.5, 17.5, 10.0, 18.5);
    wave.cubicTo(12.5, 19.5, 14.5, 11.0, 17.0, 11.5);
    wave.cubicTo(19.0, 12.0, 17.5, 16.5, 20.5, 16.5);
    pen.path(wave);
}

void drawBrush(GlyphPen& pen) {
    pen.line(19.5, 4.5, 11.0, 13.0);
    QPainterPath tip;
    // The tip starts where the handle ends, at (11, 13), and closes back to it.
    tip.moveTo(11.0, 13.0);
    tip.cubicTo(8.0, 12.0, 6.0, 14.5, 6.0, 17.0);
    tip.cubicTo(6.0, 19.0, 5.0, 19.5, 4.0, 20.0);
    tip.cubicTo(8.0, 20.5, 12.5, 19.5, 12.0, 14.0);
    tip.closeSubpath();
    pen.path(tip);
}

void drawPointerArrow(GlyphPen& pen) {
    // Thinner than the usual 2 units, and in force for the whole arrow.
    pen.outline(1.5);
    pen.polygon({{6.5, 3.5},
                 {6.5, 18.5},
                 {10.2, 15.0},
                 {12.8, 20.5},
                 {15.0, 19.5},
                 {12.5, 14.0},
                 {17.5, 14.0}});
}

void drawHourglass(GlyphPen& pen) {
    pen.line(6.0, 3.5, 18.0, 3.5);
    pen.line(6.0, 20.5, 18.0, 20.5);
    // Both triangles have their apex at (12, 12), which makes the narrow neck.
    pen.polygon({{7.5, 3.5}, {16.5, 3.5}, {12.0, 12.0}});
    pen.polygon({{7.5, 20.5}, {16.5, 20.5}, {12.0, 12.0}});
}

void drawTune(GlyphPen& pen) {
    pen.line(4.0, 6.0, 20.0, 6.0);
    pen.line(4.0, 12.0, 20.0, 12.0);
    pen.line(4.0, 18.0, 20.0, 18.0);
    // The lines come first so that the solid knobs cover them.
    pen.fill();
    pen.circle(15.0, 6.0, 2.5);
    pen.circle(8.0, 12.0, 2.5);
    pen.circle(13.0, 18.0, 2.5);
}

void drawSweep(GlyphPen& pen) {
    pen.line(14.0, 3.5, 10.5, 12.0);
    pen.polygon({{6.0, 12.0}, {16.0, 12.0}, {18.0, 20.5}, {4.0, 20.5}});
    pen.line(8.5, 16.0, 8.0, 20.5);
    pen.line(13.0, 16.0, 13.5, 20.5);
}

void drawDisplaySettings(GlyphPen& pen) {
    // The frame's lower edge is at 4 + 12.5 = 16.5, where the stand begins, and its middle height
    // is 10.25, the centre of the circle.
    pen.rect(3.0, 4.0, 18.0, 12.5, 1.5);
    pen.line(12.0, 16.5, 12.0, 20.0);
    pen.line(8.0, 20.0, 16.0, 20.0);
    pen.circle(12.0, 10.25, 2.25);
}

void drawLightMode(GlyphPen& pen) {
    pen.circle(12.0, 12.0, 4.0);
    for (int ray = 0; ray < 8; ++ray) {
        const double degrees = 45.0 * ray;
        // Rays run from radius 7 to 9.5, every 45 degrees; the first goes from (19, 12) to (21.5,
        // 12). With the round cap they begin at radius 6, one unit clear of the disc's stroke,
        // which ends at 5.
        const QPointF inner = onCircle(12.0, 12.0, 7.0, degrees);
        const QPointF outer = onCircle(12.0, 12.0, 9.5, degrees);
        pen.line(inner.x(), inner.y(), outer.x(), outer.y());
    }
}

void drawDarkMode(GlyphPen& pen) {
    QPainterPath moon;
    moon.addEllipse(QPointF(12.0, 12.0), 8.0, 8.0);
    QPainterPath bite;
    bite.addEllipse(QPointF(16.5, 8.0), 6.5, 6.5);
    pen.fill();
    // The bite is taken out of the path instead of being painted over, so the background shows
    // through the hollow of the crescent at the upper right.
    pen.path(moon.subtracted(bite));
}

void drawVisibilityOff(GlyphPen& pen) {
    QPainterPath eye;
    eye.moveTo(2.5, 12.0);
    eye.cubicTo(5.5, 6.5, 18.5, 6.5, 21.5, 12.0);
    eye.cubicTo(18.5, 17.5, 5.5, 17.5, 2.5, 12.0);
    pen.path(eye);
    pen.circle(12.0, 12.0, 2.75);
    pen.line(4.0, 4.0, 20.0, 20.0);
}

// Glyphs of a few strokes are drawn in place; the longer drawings have functions of their own.
void drawGlyph(GlyphPen& pen, ToolbarGlyph glyph) {
    // Each enumerator has its case and there is no default: a glyph added to the enum draws
    // nothing until it gets a case here.
    switch (glyph) {
        case ToolbarGlyph::pencil:
            pen.polygon({{4.0, 20.0}, {5.0, 15.5}, {15.5, 5.0}, {19.0, 8.5}, {8.5, 19.0}});
            pen.line(13.0, 7.5, 16.5, 11.0);
            return;
        case ToolbarGlyph::marker:
            pen.polygon({{7.0, 13.5}, {15.5, 5.0}, {19.0, 8.5}, {10.5, 17.0}});
            // The nib shares the edge from (7, 13.5) to (10.5, 17) with the body above, so the two
            // outlines join.
            pen.polygon({{7.0, 13.5}, {10.5, 17.0}, {8.5, 19.0}, {5.0, 19.0}, {5.0, 15.5}});
            pen.line(4.0, 21.0, 20.0, 21.0);
            return;
        case ToolbarGlyph::lineChart:
            pen.polyline({{3.5, 17.5}, {9.0, 11.0}, {13.0, 15.0}, {20.5, 6.5}});
            return;
        case ToolbarGlyph::outwardArrow:
            pen.line(5.5, 18.5, 18.0, 6.0);
            pen.polyline({{10.0, 5.5}, {18.5, 5.5}, {18.5, 14.0}});
            return;
        case ToolbarGlyph::square:
            pen.rect(5.0, 5.0, 14.0, 14.0, 1.0);
            return;
        case ToolbarGlyph::circleOutline:
            pen.circle(12.0, 12.0, 8.0);
            return;
        case ToolbarGlyph::textFields:
            pen.line(5.0, 5.5, 19.0, 5.5);
            pen.line(12.0, 5.5, 12.0, 19.0);
            pen.line(9.0, 19.0, 15.0, 19.0);
            return;
        case ToolbarGlyph::pin:
            drawPin(pen);
            return;
        case ToolbarGlyph::restart:
            drawRestart(pen);
            return;
        case ToolbarGlyph::cleaning:
            pen.polygon({{4.5, 14.5}, {13.5, 5.5}, {19.5, 11.5}, {12.0, 19.0}, {9.0, 19.0}});
            pen.line(9.0, 10.0, 15.0, 16.0);
            pen.line(12.0, 19.0, 20.0, 19.0);
            return;
        case ToolbarGlyph::radioButton:
            pen.circle(12.0, 12.0, 8.0);
            // Switches after the ring is drawn: the ring stays hollow and only the dot inside it
            // is solid.
            pen.fill();
            pen.circle(12.0, 12.0, 4.0);
            return;
        case ToolbarGlyph::gesture:
            drawGesture(pen);
            return;
        case ToolbarGlyph::brush:
            drawBrush(pen);
            return;
        case ToolbarGlyph::pointerArrow:
            drawPointerArrow(pen);
            return;
        case ToolbarGlyph::hourglass:
            drawHourglass(pen);
            return;
        case ToolbarGlyph::undo:
            drawCurvedArrow(pen, false);
            return;
        case ToolbarGlyph::redo:
            drawCurvedArrow(pen, true);
            return;
        case ToolbarGlyph::tune:
            drawTune(pen);
            return;
        case ToolbarGlyph::sweep:
            drawSweep(pen);
            return;
        case ToolbarGlyph::displaySettings:
            drawDisplaySettings(pen);
            return;
        case ToolbarGlyph::layersClear:
            pen.polygon({{12.0, 3.5}, {20.5, 9.0}, {12.0, 14.5}, {3.5, 9.0}});
            pen.polyline({{3.5, 14.0}, {12.0, 19.5}, {20.5, 14.0}});
            pen.line(4.0, 3.5, 20.0, 20.5);
            return;
        case ToolbarGlyph::lightMode:
            drawLightMode(pen);
            return;
        case ToolbarGlyph::darkMode:
            drawDarkMode(pen);
            return;
        case ToolbarGlyph::touch:
            // The corner radius is half the width of 4.5, which gives fully round ends. Both arcs
            // are centred on the same axis, x = 12.25.
            pen.rect(10.0, 8.0, 4.5, 13.0, 2.25);
            pen.arc(12.25, 8.5, 4.5, 0.0, 180.0);
            pen.arc(12.25, 8.5, 7.5, 20.0, 140.0);
            return;
        case ToolbarGlyph::visibilityOff:
            drawVisibilityOff(pen);
            return;
        case ToolbarGlyph::power:
            // The negative span goes clockwise from 60 degrees through 300 to 120, leaving a gap
            // of 60 degrees centred at the top, where the upright line passes.
            pen.arc(12.0, 13.0, 7.5, 60.0, -300.0);
            pen.line(12.0, 3.0, 12.0, 11.5);
            return;
    }
}

}  // namespace

void paintToolbarGlyph(QPainter& painter, ToolbarGlyph glyph, const QRectF& box,
                       const QColor& color) {
    // Covers the transform as well as the pen and brush that GlyphPen sets on the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The move comes before the scaling so that it counts in the caller's units. In a box 20 wide
    // the scale is 20 / 24, so a 2-unit line comes out about 1.67 wide.
    painter.translate(box.topLeft());
    painter.scale(box.width() / kGrid, box.height() / kGrid);
    GlyphPen pen(painter, color);
    drawGlyph(pen, glyph);
    painter.restore();
}

}  // namespace corvane
