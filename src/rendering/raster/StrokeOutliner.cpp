#include "rendering/raster/StrokeOutliner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr int kMaxArcPieces = 512;

// The widest angle an arc piece of this radius may span and stay within the tolerance.
double arcStep(double radius, double tolerance) {
    if (!(radius > tolerance)) {
        return std::numbers::pi / 4.0;
    }
    return std::max(2.0 * std::acos(1.0 - tolerance / radius),
                    2.0 * std::numbers::pi / kMaxArcPieces);
}

int piecesFor(double angle, double step) {
    const double wanted = std::ceil(std::abs(angle) / step);
    return wanted >= 1.0 ? static_cast<int>(std::min(wanted, static_cast<double>(kMaxArcPieces)))
                         : 1;
}

}  // namespace

StrokeOutliner::StrokeOutliner(double halfWidth, StrokeCap cap, StrokeJoin join, double miterLimit,
                               double tolerance)
    : halfWidth_(halfWidth),
      cap_(cap),
      join_(join),
      miterLimit_(miterLimit),
      tolerance_(tolerance),
      stepAngle_(arcStep(halfWidth, tolerance)) {
    stepCos_ = std::cos(stepAngle_);
    capPieces_ = std::max(piecesFor(std::numbers::pi, stepAngle_), 2);
    capCos_ = std::cos(std::numbers::pi / capPieces_);
    capSin_ = std::sin(std::numbers::pi / capPieces_);
}

void StrokeOutliner::addCircle(PolygonEdges& edges, double cx, double cy, double radius,
                               double tolerance, bool reversed) {
    if (!(radius > 0.0)) {
        return;
    }
    const int pieces = std::max(piecesFor(2.0 * std::numbers::pi, arcStep(radius, tolerance)), 8);
    // Stroke outlines run clockwise in y-up terms; circles turn the same way unless reversed, so
    // that a dot and a stroke in one path add up instead of cancelling.
    const double step = (reversed ? 2.0 : -2.0) * std::numbers::pi / pieces;
    const double c = std::cos(step);
    const double s = std::sin(step);
    // Corners a little outside the circle, so that the polygon has the circle's area: edges then
    // cut the true outline instead of all lying inside it.
    const double angle = 2.0 * std::numbers::pi / pieces;
    radius *= std::sqrt(angle / std::sin(angle));
    std::vector<CanvasPath::Point> points;
    points.reserve(static_cast<std::size_t>(pieces));
    double ux = 1.0;
    double uy = 0.0;
    for (int k = 0; k < pieces; ++k) {
        points.push_back({cx + radius * ux, cy + radius * uy});
        const double nx = ux * c - uy * s;
        uy = ux * s + uy * c;
        ux = nx;
    }
    edges.addPolygon(points);
}

void StrokeOutliner::push(double x, double y) {
    polygon_.push_back({x, y});
}

// Points of the circle around `center` from the offset `from` (of length halfWidth), turned by
// `angle` in pieces; the first point is not repeated, the last is included.
void StrokeOutliner::arc(CanvasPath::Point center, Vec from, double angle) {
    const int pieces = piecesFor(angle, stepAngle_);
    const double c = std::cos(angle / pieces);
    const double s = std::sin(angle / pieces);
    Vec u = from;
    for (int k = 1; k <= pieces; ++k) {
        u = {u.x * c - u.y * s, u.x * s + u.y * c};
        push(center.x + u.x, center.y + u.y);
    }
}

void StrokeOutliner::join(CanvasPath::Point at, Vec in, Vec out) {
    const double h = halfWidth_;
    const Vec a{-in.y * h, in.x * h};
    const Vec b{-out.y * h, out.x * h};
    const double cross = in.x * out.y - in.y * out.x;
    const double dot = in.x * out.x + in.y * out.y;
    if (cross > 1e-12) {
        // This side is the inner one: through the vertex, keeping the winding positive.
        push(at.x + a.x, at.y + a.y);
        push(at.x, at.y);
        push(at.x + b.x, at.y + b.y);
        return;
    }
    if (cross >= -1e-12 && dot > 0.0) {
        push(at.x + a.x, at.y + a.y);  // straight on
        return;
    }
    push(at.x + a.x, at.y + a.y);
    switch (join_) {
        case StrokeJoin::round: {
            // Turning the other way: the outer side sweeps from a to b.
            if (dot < stepCos_ || cross >= -1e-12) {
                const double angle = cross >= -1e-12 ? -std::numbers::pi : std::atan2(cross, dot);
                arc(at, a, angle);
            } else {
                push(at.x + b.x, at.y + b.y);
            }
            return;
        }
        case StrokeJoin::miter: {
            const double cosHalf = std::sqrt(std::max((1.0 + dot) / 2.0, 0.0));
            if (cosHalf > 1e-12 && 1.0 / cosHalf <= miterLimit_) {
                const double mx = a.x + b.x;
                const double my = a.y + b.y;
                const double length = std::hypot(mx, my);
                if (length > 0.0) {
                    const double reach = h / cosHalf / length;
                    push(at.x + mx * reach, at.y + my * reach);
                }
            }
            push(at.x + b.x, at.y + b.y);
            return;
        }
        case StrokeJoin::bevel:
            break;
    }
    push(at.x + b.x, at.y + b.y);
}

// From the offset at `at` on this side round the end to the other side.
void StrokeOutliner::cap(CanvasPath::Point at, Vec direction) {
    const double h = halfWidth_;
    const Vec n{-direction.y * h, direction.x * h};
    switch (cap_) {
        case StrokeCap::butt:
            return;
        case StrokeCap::square:
            push(at.x + n.x + direction.x * h, at.y + n.y + direction.y * h);
            push(at.x - n.x + direction.x * h, at.y - n.y + direction.y * h);
            return;
        case StrokeCap::round: {
            // Half a turn from n through the front to -n.
            Vec u = n;
            for (int k = 1; k < capPieces_; ++k) {
                u = {u.x * capCos_ + u.y * capSin_, -u.x * capSin_ + u.y * capCos_};
                push(at.x + u.x, at.y + u.y);
            }
            return;
        }
    }
}

void StrokeOutliner::side(const CanvasPath::Point* points, std::size_t n, bool reversed,
                          bool closed) {
    const auto pointAt = [&](std::size_t i) { return reversed ? points[n - 1 - i] : points[i]; };
    const auto direction = [&](std::size_t from, std::size_t to) {
        const CanvasPath::Point p = pointAt(from);
        const CanvasPath::Point q = pointAt(to);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double length = std::hypot(dx, dy);
        return Vec{dx / length, dy / length};
    };
    if (closed) {
        for (std::size_t j = 0; j < n; ++j) {
            join(pointAt(j), direction((j + n - 1) % n, j), direction(j, (j + 1) % n));
        }
        return;
    }
    const Vec first = direction(0, 1);
    push(pointAt(0).x - first.y * halfWidth_, pointAt(0).y + first.x * halfWidth_);
    for (std::size_t j = 1; j + 1 < n; ++j) {
        join(pointAt(j), direction(j - 1, j), direction(j, j + 1));
    }
    const Vec last = direction(n - 2, n - 1);
    push(pointAt(n - 1).x - last.y * halfWidth_, pointAt(n - 1).y + last.x * halfWidth_);
    cap(pointAt(n - 1), last);
}

void StrokeOutliner::outline(const DevicePolyline& line, PolygonEdges& edges) {
    const CanvasPath::Point* points = line.points.data();
    std::size_t n = line.points.size();
    if (line.closed && n > 1 && points[0] == points[n - 1]) {
        --n;
    }
    if (n == 1) {
        if (!line.hasSegments) {
            return;
        }
        const CanvasPath::Point p = points[0];
        if (cap_ == StrokeCap::round) {
            addCircle(edges, p.x, p.y, halfWidth_, tolerance_);
        } else if (cap_ == StrokeCap::square) {
            const double h = halfWidth_;
            const CanvasPath::Point square[] = {
                {p.x - h, p.y - h}, {p.x - h, p.y + h}, {p.x + h, p.y + h}, {p.x + h, p.y - h}};
            edges.addPolygon(square, 4);
        }
        return;
    }
    if (n < 2) {
        return;
    }
    polygon_.clear();
    if (line.closed) {
        side(points, n, false, true);
        edges.addPolygon(polygon_);
        polygon_.clear();
        side(points, n, true, true);
        edges.addPolygon(polygon_);
        return;
    }
    side(points, n, false, false);
    side(points, n, true, false);
    edges.addPolygon(polygon_);
}

void StrokeOutliner::outlineForRows(const DevicePolyline& line, double top, double bottom,
                                    PolygonEdges& edges) {
    const std::vector<CanvasPath::Point>& points = line.points;
    const std::size_t n = points.size();
    if (n < 3) {
        outline(line, edges);
        return;
    }
    // Joins reach at most the miter's length from their point, caps half a width times the root
    // of two, and a segment between two far points on one side stays on that side.
    const double margin = halfWidth_ * std::max(miterLimit_, 1.5) + 1.0;
    const auto sideOf = [&](const CanvasPath::Point& p) {
        return p.y < top - margin ? -1 : (p.y > bottom + margin ? 1 : 0);
    };
    nearRows_.closed = line.closed;
    nearRows_.hasSegments = line.hasSegments;
    nearRows_.points.clear();
    nearRows_.points.push_back(points[0]);
    int before = sideOf(points[0]);
    int here = sideOf(points[1]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const int after = sideOf(points[i + 1]);
        // Kept where leaving it out would make two points in a row the same.
        const bool far = here != 0 && before == here && after == here &&
                         !(points[i + 1] == nearRows_.points.back());
        if (!far) {
            nearRows_.points.push_back(points[i]);
        }
        before = here;
        here = after;
    }
    nearRows_.points.push_back(points[n - 1]);
    outline(nearRows_, edges);
}

}  // namespace corvane
