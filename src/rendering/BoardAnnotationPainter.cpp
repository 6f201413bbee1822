/*
 * Draws shapes, text and numbered markers onto a canvas, each from the item's own geometry. Shapes
 * arrive with a finished paint, while text and markers build theirs from the style's colour,
 * opacity and thickness. Colours pass through boardColorWithOpacity, and a marker's number takes
 * whichever label colour stands out against its fill. The one shared instance keeps nothing
 * between calls, so items can be drawn in any order; within an item, later draws cover earlier
 * ones.
 */
#include "rendering/BoardAnnotationPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "rendering/BoardRenderColor.h"

namespace corvane {

namespace {

// Undoes the sRGB curve for one channel, giving 0 to 1. Bytes up to 10 (10 / 255 = 0.0392) take
// the straight part near black, and 11 and above take the power curve.
double linearChannel(std::uint8_t byte) {
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

const BoardAnnotationPainter& BoardAnnotationPainter::instance() {
    static const BoardAnnotationPainter painter;
    return painter;
}

CanvasRect BoardAnnotationPainter::rectFromBounds(const BoardBounds& bounds) {
    return {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()};
}

double BoardAnnotationPainter::relativeLuminance(ArgbColor color) {
    return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
           0.0722 * linearChannel(color.blue());
}

// Green weighs most in the luminance: pure green gives 0.7152 and gets the dark label, while pure
// red gives 0.2126 and gets the white one.
ArgbColor BoardAnnotationPainter::contrastColorFor(ArgbColor color) {
    return relativeLuminance(color) > 0.55 ? kDarkLabel : kLightLabel;
}

void BoardAnnotationPainter::paintShape(BoardCanvas& canvas, const ShapeItem& item,
                                        const CanvasPaint& paint) const {
    const BoardPoint start = item.start();
    const BoardPoint end = item.end();
    const CanvasRect rect =
        rectFromBounds(BoardBounds::fromLTRB(start.x(), start.y(), end.x(), end.y()));
    // Lines and arrows use the start and end as they stand, since an arrow's head belongs at its
    // end; only rectangles and ellipses use the rectangle spanned by the two points.
    switch (item.shapeKind()) {
        case ShapeKind::line:
            canvas.drawLine(start, end, paint);
            return;
        case ShapeKind::arrow:
            paintArrow(canvas, item, paint);
            return;
        case ShapeKind::rectangle:
            canvas.drawRect(rect, paint);
            return;
        case ShapeKind::ellipse:
            canvas.drawOval(rect, paint);
            return;
    }
}

void BoardAnnotationPainter::paintArrow(BoardCanvas& canvas, const ShapeItem& item,
                                        const CanvasPaint& paint) {
    const BoardPoint start = item.start();
    const BoardPoint end = item.end();
    canvas.drawLine(start, end, paint);
    const double vx = end.x() - start.x();
    const double vy = end.y() - start.y();
    const double d = std::hypot(vx, vy);
    // Without a finite, positive length there is no direction to divide out, so only the shaft is
    // drawn. The negated comparison also catches NaN.
    if (!(d > 0.0) || !std::isfinite(d)) {
        return;
    }
    const double ux = vx / d;
    const double uy = vy / d;
    const double px = -uy;
    const double py = ux;
    const double w = static_cast<double>(paint.strokeWidth);
    // The head grows with the stroke but has a floor, so thin arrows keep a visible one. With
    // width 5 it is 20 long and 12 wide: an arrow from (0, 0) to (100, 0) gets barbs ending at
    // (80, 6) and (80, -6).
    const double headLength = std::max(4.0 * w, 12.0);
    const double headWidth = std::max(2.4 * w, 8.0);
    const double bx = end.x() - headLength * ux;
    const double by = end.y() - headLength * uy;
    CanvasPath head;
    head.moveTo(end.x(), end.y());
    head.lineTo(bx + headWidth / 2.0 * px, by + headWidth / 2.0 * py);
    // Back to the tip for the second barb, so that no line joins the two barb ends and the head
    // stays open.
    head.moveTo(end.x(), end.y());
    head.lineTo(bx - headWidth / 2.0 * px, by - headWidth / 2.0 * py);
    canvas.drawPath(head, paint);
}

void BoardAnnotationPainter::paintTextAnnotation(BoardCanvas& canvas,
                                                 const TextAnnotationItem& item,
                                                 const BoardPaintStyle& style) const {
    CanvasTextStyle text;
    text.color = boardColorWithOpacity(style.color, style.opacity);
    text.fontSize = item.fontSize();
    text.fontWeight = kTextWeight;
    text.lineHeight = kTextLineHeight;
    text.align = CanvasTextAlign::start;
    canvas.drawText(canvas.layoutText(item.text(), text), item.anchor());
}

void BoardAnnotationPainter::paintNumberedMarker(BoardCanvas& canvas,
                                                 const NumberedMarkerItem& item,
                                                 const BoardPaintStyle& style) const {
    const BoardPoint c = item.center();
    const double r = item.radius();
    const double o = style.opacity;
    canvas.drawCircle(c, r, CanvasPaint::filled(boardColorWithOpacity(style.color, 0.9 * o)));

    CanvasPaint ring;
    ring.style = PaintStyle::stroke;
    ring.color = boardColorWithOpacity(style.color, o);
    // The ring is centred on the circle's edge, so half its width lies outside the radius. The cap
    // at 0.22 of the radius keeps a thick style from swallowing a small marker: thickness 8 at
    // radius 14 gives 3.08, not 4.
    ring.strokeWidth = CanvasPaint::widthFrom(std::min(style.thickness * 0.5, 0.22 * r));
    canvas.drawCircle(c, r, ring);

    CanvasTextStyle label;
    label.color = boardColorWithOpacity(contrastColorFor(style.color), o);
    // The floor of 14 applies to radii below about 13.3, where the number may then outgrow its
    // circle.
    label.fontSize = std::max(1.05 * r, 14.0);
    label.fontWeight = kMarkerLabelWeight;
    label.lineHeight = 1.0;
    label.align = CanvasTextAlign::center;
    const CanvasTextLayout layout = canvas.layoutText(std::to_string(item.number()), label);
    // The text is placed by its top left corner, so half the measured size is taken off the
    // centre; this is why the layout comes first.
    canvas.drawText(layout, {c.x() - layout.width() / 2.0, c.y() - layout.height() / 2.0});
}

}  // namespace corvane
