/*
 * Walks the verbs with one running index into the points and builds a polyline for each move.
 * Points are mapped to device pixels before curves are split, so the tolerance holds on screen at
 * whatever scale. The other verbs extend or mark the newest polyline, so a path has to begin with
 * a move.
 */
#include "rendering/raster/PathFlattener.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// More pieces than this for one curve only come from absurd coordinates.
constexpr int kMaxCurvePieces = 256;

// Dropping repeats matters to the stroke outliner, which divides by the distance between
// neighbouring points to get a direction.
void append(DevicePolyline& line, CanvasPath::Point point) {
    if (line.points.empty() || !(line.points.back() == point)) {
        line.points.push_back(point);
    }
}

}  // namespace

std::vector<DevicePolyline> PathFlattener::flatten(const CanvasPath& path,
                                                   const AxisAlignedTransform& transform,
                                                   double tolerance) {
    std::vector<DevicePolyline> lines;
    const auto& points = path.points();
    const auto map = [&](const CanvasPath::Point& p) {
        return CanvasPath::Point{transform.mapX(p.x), transform.mapY(p.y)};
    };
    std::size_t i = 0;
    CanvasPath::Point current{0.0, 0.0};
    for (const CanvasPath::Verb verb : path.verbs()) {
        switch (verb) {
            case CanvasPath::Verb::move:
                current = map(points[i++]);
                lines.emplace_back();
                lines.back().points.push_back(current);
                break;
            case CanvasPath::Verb::line: {
                const CanvasPath::Point to = map(points[i++]);
                append(lines.back(), to);
                // Set even when the point was dropped as a repeat, which tells a line of no length
                // from a lone move.
                lines.back().hasSegments = true;
                current = to;
                break;
            }
            case CanvasPath::Verb::quad: {
                const CanvasPath::Point control = map(points[i]);
                const CanvasPath::Point to = map(points[i + 1]);
                i += 2;
                // A uniform split into n pieces strays at most |p0 - 2c + p2| / (8 n²).
                const double ddx = current.x - 2.0 * control.x + to.x;
                const double ddy = current.y - 2.0 * control.y + to.y;
                const double deviation = std::hypot(ddx, ddy);
                // From (0, 0) over (10, 10) to (20, 0) the deviation is 20; at tolerance 0.05 that
                // is sqrt(50), about 7.07, so 8 pieces.
                const double wanted = std::ceil(std::sqrt(deviation / (8.0 * tolerance)));
                // The range is tested before the cast to int: a straight, evenly spaced curve (0)
                // and NaN both give one piece, infinity gives the maximum.
                const int pieces = wanted >= 1.0 && wanted <= kMaxCurvePieces
                                       ? static_cast<int>(wanted)
                                       : (wanted > kMaxCurvePieces ? kMaxCurvePieces : 1);
                for (int k = 1; k < pieces; ++k) {
                    const double t = static_cast<double>(k) / pieces;
                    const double u = 1.0 - t;
                    append(lines.back(),
                           {u * u * current.x + 2.0 * u * t * control.x + t * t * to.x,
                            u * u * current.y + 2.0 * u * t * control.y + t * t * to.y});
                }
                // The end point is added as mapped, not computed from t, so the next segment
                // starts exactly where this one ends.
                append(lines.back(), to);
                lines.back().hasSegments = true;
                current = to;
                break;
            }
            case CanvasPath::Verb::close:
                // The start point is not repeated: the flag alone tells the outliner to join the
                // last point to the first.
                lines.back().closed = true;
                break;
        }
    }
    return lines;
}

}  // namespace corvane
