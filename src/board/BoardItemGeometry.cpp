/*
 * Works out the box an item covers and whether a round eraser touches the item. The eraser test
 * first widens the radius by half the item's line thickness, then compares boxes, and only on
 * overlap runs the closer test for the item's kind. Strokes, lines and arrows are measured by
 * distance to segments, rectangles and ellipses by their outline, markers as filled discs and text
 * by its box.
 */
#include "board/BoardItemGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {
namespace {

// Text widths follow the length the UI toolkit measures, in UTF-16 code units. A malformed byte
// counts as one unit, as its replacement character would.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        // The first byte sets the expected length. Continuation bytes, 0xC0, 0xC1 and values above
        // 0xF4 cannot start a sequence and keep length 1.
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 1;
        } else if (lead >= 0xC2) {
            length = 2;
        }
        // The size is checked before the loop reads on, so a sequence cut off by the end of the
        // text is malformed and not read past.
        bool wellFormed = length > 1 && i + length <= utf8.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            wellFormed = (static_cast<unsigned char>(utf8[i + k]) & 0xC0U) == 0x80U;
        }
        // Only the first byte is skipped, so the following ones are judged on their own: a final
        // E2 82 counts as two units.
        if (!wellFormed) {
            length = 1;
        }
        // Four-byte sequences encode code points above U+FFFF, which take a surrogate pair in
        // UTF-16.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// Plain Euclidean length; std::hypot's extra care for overflow costs too much in the eraser's
// per-segment loop at board coordinates.
double length(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

double distanceToSegment(BoardPoint p, BoardPoint a, BoardPoint b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // A segment of no length would divide zero by zero below, so it is measured as a point.
    if (dx == 0.0 && dy == 0.0) {
        return length(p.x() - a.x(), p.y() - a.y());
    }
    // `t` is the place along the segment nearest to `p`, held between the ends. For a (0, 0), b
    // (10, 0) and p (13, 4) it is 1.3, clamped to 1, and the distance to b is 5.
    const double t =
        std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return length(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

// Each edge is a band of `tolerance` to both sides, and the inside does not count. With a box of
// 0, 0, 100, 50 and tolerance 5, (3, 25) hits and (50, 25) misses.
bool hitsRectangleOutline(const BoardBounds& box, BoardPoint p, double tolerance) {
    const bool nearVerticalEdge =
        (std::abs(p.x() - box.left()) <= tolerance || std::abs(p.x() - box.right()) <= tolerance) &&
        box.top() - tolerance <= p.y() && p.y() <= box.bottom() + tolerance;
    const bool nearHorizontalEdge =
        (std::abs(p.y() - box.top()) <= tolerance || std::abs(p.y() - box.bottom()) <= tolerance) &&
        box.left() - tolerance <= p.x() && p.x() <= box.right() + tolerance;
    return nearVerticalEdge || nearHorizontalEdge;
}

bool hitsEllipseOutline(const ShapeItem& shape, BoardPoint p, double tolerance) {
    const BoardBounds box = BoardBounds::fromLTRB(shape.start().x(), shape.start().y(),
                                                  shape.end().x(), shape.end().y());
    const double rx = (box.right() - box.left()) / 2.0;
    const double ry = (box.bottom() - box.top()) / 2.0;
    if (rx > 0.0 && ry > 0.0) {
        // Scaling by the radii turns the ellipse into a unit circle, and the gap to 1 is scaled
        // back by the smaller radius. This estimate is exact along the shorter axis: with rx 100
        // and ry 50, a point 60 above the centre gives 0.2 * 50 = 10.
        const double nx = (p.x() - (box.left() + rx)) / rx;
        const double ny = (p.y() - (box.top() + ry)) / ry;
        const double k = std::abs(std::sqrt(nx * nx + ny * ny) - 1.0);
        return k * std::min(rx, ry) <= tolerance;
    }
    // A box without width or height has no radius to divide by; the ellipse is then the segment
    // between its two points.
    return distanceToSegment(p, shape.start(), shape.end()) <= tolerance;
}

bool hitsShape(const ShapeItem& shape, BoardPoint p, double tolerance) {
    switch (shape.shapeKind()) {
        case ShapeKind::line:
        case ShapeKind::arrow:
            // An arrow is tested along its shaft only, the same as a line.
            return distanceToSegment(p, shape.start(), shape.end()) <= tolerance;
        case ShapeKind::rectangle:
            return hitsRectangleOutline(BoardBounds::fromLTRB(shape.start().x(), shape.start().y(),
                                                              shape.end().x(), shape.end().y()),
                                        p, tolerance);
        case ShapeKind::ellipse:
            return hitsEllipseOutline(shape, p, tolerance);
    }
    return false;
}

bool hitsStroke(const StrokeItem& stroke, BoardPoint p, double tolerance) {
    const auto& samples = stroke.samples();
    if (samples.empty()) {
        return false;
    }
    // A single sample forms no segment, so without this case the loop would never run and a dot
    // could not be erased.
    if (samples.size() == 1) {
        return length(p.x() - samples[0].x(), p.y() - samples[0].y()) <= tolerance;
    }
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const BoardPoint a{samples[i - 1].x(), samples[i - 1].y()};
        const BoardPoint b{samples[i].x(), samples[i].y()};
        if (distanceToSegment(p, a, b) <= tolerance) {
            return true;
        }
    }
    return false;
}

}  // namespace

BoardBounds BoardItemGeometry::boundsOf(const BoardItem& item) {
    // `if constexpr` discards the branches for other kinds, which would not compile for this one.
    // The last branch takes whatever kind is left, here the marker.
    return visitBoardItem(item, [](const auto& kind) -> BoardBounds {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            return strokeBounds(kind);
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            return shapeBounds(kind);
        } else if constexpr (std::is_same_v<Kind, TextAnnotationItem>) {
            return textAnnotationBounds(kind);
        } else {
            return numberedMarkerBounds(kind);
        }
    });
}

BoardBounds BoardItemGeometry::numberedMarkerBounds(const NumberedMarkerItem& marker) {
    const double r = marker.radius() + marker.style()->thickness() / 2.0;
    const BoardPoint c = marker.center();
    return {c.x() - r, c.y() - r, c.x() + r, c.y() + r};
}

// The width is an estimate from the text length, not a measurement. Ten units at size 20 give 124
// by 25; two units would give 24.8 and are raised to 32, so short or empty text keeps a box that
// can be hit.
BoardBounds BoardItemGeometry::textAnnotationBounds(const TextAnnotationItem& text) {
    const double size = std::clamp(text.fontSize(), 8.0, 96.0);
    const double width =
        std::max(static_cast<double>(utf16Length(text.text())) * size * 0.62, 32.0);
    const double height = size * 1.25;
    const BoardPoint anchor = text.anchor();
    return {anchor.x(), anchor.y(), anchor.x() + width, anchor.y() + height};
}

// Half the line thickness lies outside the outline, hence the inflation after the corners are
// sorted.
BoardBounds BoardItemGeometry::shapeBounds(const ShapeItem& shape) {
    return BoardBounds::fromLTRB(shape.start().x(), shape.start().y(), shape.end().x(),
                                 shape.end().y())
        .inflate(shape.style()->thickness() / 2.0);
}

BoardBounds BoardItemGeometry::strokeBounds(const StrokeItem& stroke) {
    const std::optional<BoardBounds> extent = stroke.sampleExtent();
    // The empty box at the origin may still overlap an eraser there, but `hitsStroke` then returns
    // false.
    if (!extent) {
        return {0.0, 0.0, 0.0, 0.0};
    }
    return extent->inflate(effectiveStrokeThickness(stroke) / 2.0);
}

double BoardItemGeometry::effectiveStrokeThickness(const StrokeItem& stroke) {
    const double thickness = stroke.style()->thickness();
    if (!stroke.hasPressureSamples()) {
        return thickness;
    }
    // The limits keep a faint or strong press in range: thickness 4 gives 1 at pressure 0.1 and 8
    // at pressure 3.
    return thickness * std::clamp(stroke.largestReportedPressure(), 0.25, 2.0);
}

bool BoardItemGeometry::hitTestEraser(const BoardItem& item, BoardPoint point, double radius) {
    // With radius 10 and thickness 4 the tolerance is 12, measured from the item's centre line.
    const double tolerance = radius + item.style()->thickness() / 2.0;
    const BoardBounds eraser =
        BoardBounds::fromLTRB(point.x(), point.y(), point.x(), point.y()).inflate(tolerance);
    if (!boundsOf(item).overlaps(eraser)) {
        return false;
    }
    return visitBoardItem(item, [&](const auto& kind) -> bool {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            return hitsStroke(kind, point, tolerance);
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            return hitsShape(kind, point, tolerance);
        } else if constexpr (std::is_same_v<Kind, TextAnnotationItem>) {
            // Text is hit only when the point itself lies in its box; the radius matters just for
            // the overlap test above.
            return textAnnotationBounds(kind).contains(point.x(), point.y());
        } else {
            const double distance =
                length(point.x() - kind.center().x(), point.y() - kind.center().y());
            // The marker counts as filled, so a point anywhere inside the disc hits it.
            return distance <= tolerance + kind.radius();
        }
    });
}

}  // namespace corvane
