/*
 * Turns canvas shapes into device-space geometry and passes it to a RasterSink, as one fill or,
 * for short round-capped lines, as a capsule. Points go through transform_ first; filled shapes
 * then put their edges in edges_, while strokes go through strokeLines, which lets an outliner
 * write them there. fillEdges sends the edges off and empties the buffer. edges_ and line_ are
 * scratch shared by the draw methods, so a builder works on one shape at a time.
 */
#include "rendering/raster/DeviceShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rendering/raster/CoverageRasterizer.h"

namespace corvane {

bool DeviceShapeBuilder::draws(const CanvasPaint& paint) {
    return !paint.blurSigma.has_value() && paint.antiAlias &&
           (paint.style != PaintStyle::stroke || paint.strokeWidth > 0.0f);
}

// Both ends count as reached. A NaN bound fails the comparisons, so such a shape is dropped.
bool DeviceShapeBuilder::reachesImage(double top, double bottom, double margin) const {
    return bottom + margin >= top_ && top - margin <= bottom_;
}

void DeviceShapeBuilder::fillEdges(const CanvasPaint& paint, RasterSink& sink) {
    sink.fill(edges_, paint.color.value());
    edges_.clear();
}

// Looks for a kept outliner with the same half width, cap and join before making one. Once four
// are kept, nextOutliner_ picks the one to replace, going 0, 1, 2, 3 and back to 0. A later call
// may overwrite the outliner returned here, so the reference is for immediate use.
StrokeOutliner& DeviceShapeBuilder::outlinerFor(const CanvasPaint& paint) {
    const double halfWidth = halfWidthOf(paint);
    for (StrokeOutliner& kept : outliners_) {
        if (kept.strokes(halfWidth, paint.cap, paint.join)) {
            return kept;
        }
    }
    constexpr std::size_t kKeptOutliners = 4;
    if (outliners_.size() < kKeptOutliners) {
        return outliners_.emplace_back(halfWidth, paint.cap, paint.join);
    }
    StrokeOutliner& reused = outliners_[nextOutliner_];
    reused = StrokeOutliner(halfWidth, paint.cap, paint.join);
    nextOutliner_ = (nextOutliner_ + 1) % kKeptOutliners;
    return reused;
}

// The outlines of all the lines gather in one edge set and are filled once, so a translucent
// colour is not blended twice where they overlap.
void DeviceShapeBuilder::strokeLines(const DevicePolyline* lines, std::size_t count,
                                     const CanvasPaint& paint, RasterSink& sink) {
    StrokeOutliner& outliner = outlinerFor(paint);
    edges_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        outliner.outlineForRows(lines[i], top_, bottom_, edges_);
    }
    fillEdges(paint, sink);
}

void DeviceShapeBuilder::drawPath(const CanvasPath& path, const CanvasPaint& paint,
                                  RasterSink& sink) {
    if (path.empty()) {
        return;
    }
    const std::vector<DevicePolyline> lines = PathFlattener::flatten(path, transform_);
    if (paint.style == PaintStyle::stroke) {
        strokeLines(lines.data(), lines.size(), paint, sink);
        return;
    }
    edges_.clear();
    // All contours go into the same fill, so their windings combine; filling them one by one would
    // paint over holes.
    for (const DevicePolyline& line : lines) {
        edges_.addPolygonForRows(line.points, top_, bottom_);
    }
    fillEdges(paint, sink);
}

void DeviceShapeBuilder::drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint,
                                  RasterSink& sink) {
    if (paint.style != PaintStyle::stroke) {
        return;
    }
    const CanvasPath::Point start{transform_.mapX(from.x()), transform_.mapY(from.y())};
    const CanvasPath::Point end{transform_.mapX(to.x()), transform_.mapY(to.y())};
    const double halfWidth = halfWidthOf(paint);
    // For a capsule the extra pixel takes in the soft edge: at a half width of 0.1 the radius is
    // raised to 0.5 and the edge reaches 1.0, within the margin of 1.1.
    if (!reachesImage(std::min(start.y, end.y), std::max(start.y, end.y), halfWidth + 1.0)) {
        return;
    }
    // Brush textures draw hundreds of tiny round-capped lines: cover those directly.
    if (paint.cap == StrokeCap::round &&
        CoverageRasterizer::fitsCapsule(start.x, start.y, end.x, end.y, halfWidth)) {
        sink.capsule(start.x, start.y, end.x, end.y, halfWidth, paint.color.value());
        return;
    }
    line_.closed = false;
    line_.hasSegments = true;
    line_.points.clear();
    line_.points.push_back(start);
    // A line of no length is kept as a single point rather than as two equal ones.
    if (!(end == line_.points.front())) {
        line_.points.push_back(end);
    }
    strokeLines(&line_, 1, paint, sink);
}

void DeviceShapeBuilder::drawCircle(BoardPoint center, double radius, const CanvasPaint& paint,
                                    RasterSink& sink) {
    // Written as a negation so that a NaN radius is turned away along with negative ones; zero
    // passes.
    if (!(radius >= 0.0)) {
        return;
    }
    const double cx = transform_.mapX(center.x());
    const double cy = transform_.mapY(center.y());
    const double r = radius * deviceScale();
    edges_.clear();
    if (paint.style == PaintStyle::fill) {
        StrokeOutliner::addCircle(edges_, cx, cy, r);
    } else {
        const double half = halfWidthOf(paint);
        // A stroked circle is a ring made of two circles in one fill: radius 10 with a half width
        // of 2 gives 12 and 8. Coverage sums signed area, so the inner circle must wind against
        // the outer one to cut the hole.
        StrokeOutliner::addCircle(edges_, cx, cy, r + half);
        StrokeOutliner::addCircle(edges_, cx, cy, r - half, PathFlattener::kTolerance, true);
    }
    fillEdges(paint, sink);
}

void DeviceShapeBuilder::drawRect(const CanvasRect& rect, const CanvasPaint& paint,
                                  RasterSink& sink) {
    const double l = transform_.mapX(rect.left);
    const double t = transform_.mapY(rect.top);
    const double r = transform_.mapX(rect.right);
    const double b = transform_.mapY(rect.bottom);
    line_.closed = true;
    line_.hasSegments = true;
    line_.points = {{l, t}, {r, t}, {r, b}, {l, b}};
    if (paint.style == PaintStyle::stroke) {
        if (l == r || t == b) {
            line_.closed = false;  // a flat rectangle strokes as a line
            line_.points = {{l, t}, {r, b}};
            // With no width and no height both points coincide, and one is enough.
            if (l == r && t == b) {
                line_.points.pop_back();
            }
        }
        strokeLines(&line_, 1, paint, sink);
        return;
    }
    edges_.clear();
    edges_.addPolygon(line_.points);
    fillEdges(paint, sink);
}

void DeviceShapeBuilder::drawOval(const CanvasRect& rect, const CanvasPaint& paint,
                                  RasterSink& sink) {
    const double cx = transform_.mapX((rect.left + rect.right) / 2.0);
    const double cy = transform_.mapY((rect.top + rect.bottom) / 2.0);
    const double rx = (rect.right - rect.left) / 2.0 * deviceScale();
    const double ry = (rect.bottom - rect.top) / 2.0 * deviceScale();
    // A NaN would pass through the clamp below, and converting it to int is undefined.
    if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(rx) && std::isfinite(ry))) {
        return;
    }
    // Enough points that the chords stay within the tolerance of the larger radius.
    const double radius = std::max({std::abs(rx), std::abs(ry), 1.0});
    // A chord spanning an angle a strays r * (1 - cos(a / 2)) from its arc; setting that equal to
    // the tolerance gives this step. With a tolerance of 0.1 and a radius of 20, the step is about
    // 0.2 and 32 pieces result. The radius floor of 1 avoids dividing by zero, and the bound of -1
    // keeps acos within its domain.
    const double step = 2.0 * std::acos(std::max(1.0 - PathFlattener::kTolerance / radius, -1.0));
    const int pieces =
        static_cast<int>(std::clamp(std::ceil(2.0 * std::numbers::pi / step), 8.0, 4096.0));
    line_.closed = true;
    line_.hasSegments = true;
    line_.points.clear();
    for (int k = 0; k < pieces; ++k) {
        const double angle = -2.0 * std::numbers::pi * k / pieces;
        const CanvasPath::Point point{cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
        // Equal neighbours are skipped, so an oval with both radii zero shrinks to one point.
        if (line_.points.empty() || !(line_.points.back() == point)) {
            line_.points.push_back(point);
        }
    }
    if (paint.style == PaintStyle::stroke) {
        strokeLines(&line_, 1, paint, sink);
        return;
    }
    edges_.clear();
    edges_.addPolygon(line_.points);
    fillEdges(paint, sink);
}

}  // namespace corvane
