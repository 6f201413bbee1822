#include "rendering/BoardPaintBounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/BoardItemGeometry.h"

namespace corvane {

namespace {

// Slack for anti-aliasing and rounding.
constexpr double kSlack = 2.0;

std::optional<CanvasRect> grown(double left, double top, double right, double bottom,
                                double margin) {
    const CanvasRect rect{left - margin, top - margin, right + margin, bottom + margin};
    if (!(std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
          std::isfinite(rect.bottom))) {
        return std::nullopt;
    }
    return rect;
}

std::optional<CanvasRect> strokeBounds(const StrokeItem& stroke, const BoardPaintStyle& style) {
    // Committed strokes keep their sample extent; only a draft's is worked out again.
    const std::optional<BoardBounds> extent = stroke.sampleExtent();
    if (!extent) {
        return CanvasRect{0, 0, 0, 0};
    }
    // Every brush stays within its thickness of the samples (ribbons, nibs, square caps, fibre
    // and bristle offsets); the calligraphy nib reaches a quarter of thickness x aspect ratio.
    const double thickness = std::abs(style.thickness);
    const double margin =
        std::max(thickness, 1.0) * (1.0 + 0.25 * std::abs(style.footprintAspectRatio)) + kSlack;
    return grown(extent->left(), extent->top(), extent->right(), extent->bottom(), margin);
}

std::optional<CanvasRect> textBounds(const TextAnnotationItem& text) {
    // Glyphs are narrower than 1.5 em per byte of UTF-8; lines are 1.1 em apart, and accents
    // may rise above the line box: one more em all round.
    const std::string& content = text.text();
    std::size_t lines = 1;
    std::size_t longest = 0;
    std::size_t current = 0;
    for (const char c : content) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    const double size = std::abs(text.fontSize());
    const BoardPoint anchor = text.anchor();
    return grown(anchor.x(), anchor.y(), anchor.x() + static_cast<double>(longest) * size * 1.5,
                 anchor.y() + static_cast<double>(lines) * size * 1.1, size + kSlack);
}

std::optional<CanvasRect> markerBounds(const NumberedMarkerItem& marker,
                                       const BoardPaintStyle& style) {
    const double radius = std::abs(marker.radius());
    const double fontSize = std::max(1.05 * radius, 14.0);
    const double digits = static_cast<double>(std::to_string(marker.number()).size());
    const double reach =
        std::max(radius + std::abs(style.thickness), digits * fontSize * 0.5 + fontSize);
    const BoardPoint c = marker.center();
    return grown(c.x(), c.y(), c.x(), c.y(), reach + kSlack);
}

}  // namespace

std::optional<CanvasRect> BoardPaintBounds::of(const BoardItemRenderCommand& command) {
    if (command.item == nullptr) {
        return std::nullopt;
    }
    const BoardItem& item = *command.item;
    if (const StrokeItem* stroke = item.asStroke()) {
        return strokeBounds(*stroke, command.style);
    }
    if (const ShapeItem* shape = item.asShape()) {
        // The stroke, its caps and an arrow's head (at most max(4 w, 12) long).
        const double w = std::abs(command.style.thickness);
        const BoardPoint a = shape->start();
        const BoardPoint b = shape->end();
        return grown(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                     std::max(a.y(), b.y()), std::max(4.0 * w, 12.0) + w + kSlack);
    }
    if (const TextAnnotationItem* text = item.asTextAnnotation()) {
        return textBounds(*text);
    }
    if (const NumberedMarkerItem* marker = item.asNumberedMarker()) {
        return markerBounds(*marker, command.style);
    }
    return std::nullopt;
}

std::optional<CanvasRect> BoardPaintBounds::of(const BoardEffectRenderCommand& command) {
    // The widest stroke is 20.8 wide and the glows are blurred with deviations of 5 and 6: six
    // deviations hold all of a blur, also when a small canvas scale widens it.
    constexpr double kLaserReach = 10.4 + 6.0 * 6.0 + kSlack;
    if (command.primitive == BoardEffectPrimitive::laserTrailHead || command.points.empty()) {
        const BoardPoint p = command.point;
        return grown(p.x(), p.y(), p.x(), p.y(), 12.0 + 6.0 * 5.0 + kSlack);
    }
    double left = command.points[0].x();
    double right = left;
    double top = command.points[0].y();
    double bottom = top;
    for (const BoardPoint& p : command.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return grown(left, top, right, bottom, kLaserReach);
}

}  // namespace corvane
