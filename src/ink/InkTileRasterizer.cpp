/*
 * Paints segments, polygons and dots in one colour into a canvas of premultiplied BGRA bytes.
 * `draw` picks the routine for a step; each routine gets the step's box from the bounds functions,
 * clips it to `clip_`, finds the coverage of the pixel centres inside and hands it to `composite`,
 * which does the blending and writes the bytes. `reach` uses the same bounds but clips to the
 * whole canvas, so its answer does not depend on `clipTo`. Steps blend with what is already
 * stored, so the order of drawing matters.
 */
#include "ink/InkTileRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ink/InkMath.h"

namespace corvane {

namespace {

using ink_math::clampKeepingNaN;

// byte / 255 for every byte, the same values as the division.
const std::array<double, 256> kByteFractions = [] {
    std::array<double, 256> fractions{};
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        fractions[i] = static_cast<double>(i) / 255.0;
    }
    return fractions;
}();

// Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128. NaN passes through the clamp, so
// callers must rule it out before the cast.
std::uint8_t toByte(double value) {
    return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0, 1.0) * 255.0));
}

double distance(double ax, double ay, double bx, double by) {
    const double dx = ax - bx;
    const double dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// How far from a segment's line a pixel centre can be written.
double segmentReach(double width, bool preserveInkBrushCoverage) {
    // Both margins are the distance at which coverage in `lineSegment` falls to zero, so pixels at
    // or beyond the reach can be skipped. Changing a ramp there means changing this too.
    return width / 2.0 + (preserveInkBrushCoverage ? 0.75 : 0.5);
}

struct Crossing {
    double x;
    int direction;  // +1 for an edge going down the board, -1 going up
};

}  // namespace

// The canvas is held by reference and must outlive the rasteriser. Until `clipTo` is called, the
// clip is the whole canvas.
InkTileRasterizer::InkTileRasterizer(InkTileCanvas& canvas, std::uint32_t argb)
    : canvas_(canvas),
      clip_(canvas.box()),
      blue_(kByteFractions[argb & 0xFFu]),
      green_(kByteFractions[(argb >> 8) & 0xFFu]),
      red_(kByteFractions[(argb >> 16) & 0xFFu]),
      alpha_(kByteFractions[(argb >> 24) & 0xFFu]) {}

InkTileRasterizer::Range InkTileRasterizer::clampedRange(double low, double high, std::int64_t min,
                                                         std::int64_t max) {
    // The negated test also catches NaN, which would otherwise reach the integer casts. Limits are
    // applied while the values are still doubles, so huge or infinite bounds are cut to the pixel
    // range before conversion.
    if (!(low <= high)) {
        return {};
    }
    const double first = std::max(low, static_cast<double>(min));
    const double last = std::min(high, static_cast<double>(max));
    if (!(first <= last)) {
        return {};
    }
    return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

std::optional<std::pair<InkTileRasterizer::Range, InkTileRasterizer::Range>>
InkTileRasterizer::clipped(const std::optional<Bounds>& bounds, const InkPixelBox& box) {
    if (!bounds) {
        return std::nullopt;
    }
    const Range columns =
        clampedRange(bounds->left, bounds->right, box.firstColumn, box.lastColumn);
    const Range rows = clampedRange(bounds->top, bounds->bottom, box.firstRow, box.lastRow);
    if (columns.empty() || rows.empty()) {
        return std::nullopt;
    }
    return std::pair{columns, rows};
}

std::optional<InkTileRasterizer::Bounds> InkTileRasterizer::boundsOf(
    const InkTileSegment& segment) {
    const double x0 = segment.x0;
    const double y0 = segment.y0;
    const double x1 = segment.x1;
    const double y1 = segment.y1;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // A segment of zero length draws nothing; `lineSegment` relies on this when it divides by the
    // squared length.
    if (!(segment.opacity > 0.0) || !(segment.width > 0.0) || dx * dx + dy * dy == 0.0) {
        return std::nullopt;
    }
    const double reach = segmentReach(segment.width, segment.preserveInkBrushCoverage);
    // Column c has its centre at c + 0.5, hence the extra half. For x from 10 to 20, width 2 and
    // the plain reach of 1.5, the columns run from ceil(8) = 8 to floor(21) = 21.
    return Bounds{
        std::ceil(std::min(x0, x1) - reach - 0.5), std::ceil(std::min(y0, y1) - reach - 0.5),
        std::floor(std::max(x0, x1) + reach - 0.5), std::floor(std::max(y0, y1) + reach - 0.5)};
}

std::optional<InkTileRasterizer::Bounds> InkTileRasterizer::boundsOf(
    const InkTilePolygon& polygon) {
    return polygonBounds(polygon.points, polygon.opacity);
}

std::optional<InkTileRasterizer::Bounds> InkTileRasterizer::polygonBounds(
    std::span<const TilePoint> points, double opacity) {
    if (points.size() < 3 || !(opacity > 0.0)) {
        return std::nullopt;
    }
    double minX = points[0].x;
    double maxX = points[0].x;
    double minY = points[0].y;
    double maxY = points[0].y;
    for (const TilePoint& point : points) {
        minX = ink_math::minKeepingNaN(minX, point.x);
        maxX = ink_math::maxKeepingNaN(maxX, point.x);
        minY = ink_math::minKeepingNaN(minY, point.y);
        maxY = ink_math::maxKeepingNaN(maxY, point.y);
    }
    // A polygon with a point at infinity covers no pixel centre it could name.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY)) {
        return std::nullopt;
    }
    // The box has at least a pixel to spare on each side. The fill chooses its own centres, so the
    // slack adds no ink, but `reach` can name pixels that the polygon leaves alone.
    return Bounds{std::floor(minX - 1.0), std::floor(minY - 1.0), std::ceil(maxX + 1.0),
                  std::ceil(maxY + 1.0)};
}

std::optional<InkTileRasterizer::Bounds> InkTileRasterizer::boundsOf(const InkTileDot& dot) {
    if (!(dot.opacity > 0.0)) {
        return std::nullopt;
    }
    return Bounds{std::floor(dot.x - dot.radius - 1.0), std::floor(dot.y - dot.radius - 1.0),
                  std::ceil(dot.x + dot.radius + 1.0), std::ceil(dot.y + dot.radius + 1.0)};
}

std::optional<InkPixelBox> InkTileRasterizer::reach(const InkTileStep& step) const {
    const auto box =
        clipped(std::visit([](const auto& s) { return boundsOf(s); }, step), canvas_.box());
    if (!box) {
        return std::nullopt;
    }
    // The pair holds columns, then rows, while the box takes both first indices before both last
    // ones.
    return InkPixelBox{box->first.first, box->second.first, box->first.last, box->second.last};
}

void InkTileRasterizer::draw(const InkTileStep& step) {
    if (const auto* segment = std::get_if<InkTileSegment>(&step)) {
        lineSegment(segment->x0, segment->y0, segment->x1, segment->y1, segment->width,
                    segment->opacity, segment->mergeCoverage, segment->preserveInkBrushCoverage);
    } else if (const auto* polygonStep = std::get_if<InkTilePolygon>(&step)) {
        polygon(polygonStep->points, polygonStep->opacity);
    } else if (const auto* dotStep = std::get_if<InkTileDot>(&step)) {
        dot(dotStep->x, dotStep->y, dotStep->radius, dotStep->opacity);
    }
}

void InkTileRasterizer::composite(std::uint8_t* pixel, double coverage, bool merge) const {
    // Written as a negation so that NaN coverage, such as a NaN end point can give, returns before
    // a byte is touched.
    if (!(coverage > 0.0)) {
        return;
    }
    const double alpha = std::clamp(alpha_ * coverage, 0.0, 1.0);
    if (!(alpha > 0.0)) {
        return;
    }
    if (merge) {
        // Overlapping pieces of one line keep the stronger coverage instead of adding up.
        const std::uint8_t alphaByte = toByte(alpha);
        // Only the stored alpha is compared, so ink from earlier steps counts as well. With 128
        // stored, a new alpha of 0.25 (byte 64) leaves the pixel as it is.
        if (pixel[3] >= alphaByte) {
            return;
        }
        pixel[0] = toByte(blue_ * alpha);
        pixel[1] = toByte(green_ * alpha);
        pixel[2] = toByte(red_ * alpha);
        pixel[3] = alphaByte;
        return;
    }
    // Stored colours are already multiplied by their alpha, so they are scaled by `keep` alone. An
    // alpha of 0.25 over a stored 128 gives 63.75 + 96, rounded to 160.
    const double keep = 1.0 - alpha;
    pixel[0] = toByte(blue_ * alpha + kByteFractions[pixel[0]] * keep);
    pixel[1] = toByte(green_ * alpha + kByteFractions[pixel[1]] * keep);
    pixel[2] = toByte(red_ * alpha + kByteFractions[pixel[2]] * keep);
    pixel[3] = toByte(alpha + kByteFractions[pixel[3]] * keep);
}

void InkTileRasterizer::lineSegment(double x0, double y0, double x1, double y1, double width,
                                    double opacity, bool mergeCoverage,
                                    bool preserveInkBrushCoverage) {
    const auto box = clipped(boundsOf(InkTileSegment{x0, y0, x1, y1, width, opacity, mergeCoverage,
                                                     preserveInkBrushCoverage}),
                             clip_);
    if (!box) {
        return;
    }
    const auto [columnBox, rowBox] = *box;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    const double half = width / 2.0;
    // Keeps hairlines faint: at width 0.4 the formula gives 0.7 on the centre line, and the cap
    // lowers it to 0.4.
    const double cap = std::min(width, 1.0);
    const double reach = segmentReach(width, preserveInkBrushCoverage);
    const double core = std::max(half - 0.75, 0.0);
    // Within a row only centres nearer than `reach` to the segment's line can be touched: a band
    // whose width follows the slope. It is widened by a pixel on each side and every pixel in it
    // is still tested exactly, so it only saves the far part of a long diagonal segment's box.
    constexpr double kBandMargin = 2.0;
    // A nearly horizontal segment would divide by a tiny `dy`, so its rows scan the full box
    // instead.
    const bool useBand = std::abs(dy) >= 1e-6;
    const double lineReach = reach * std::sqrt(lengthSquared);
    for (std::int64_t row = rowBox.first; row <= rowBox.last; ++row) {
        const double cy = static_cast<double>(row) + 0.5;
        Range span = columnBox;
        if (useBand) {
            // The column where the line crosses this row's centre, with the reach measured along
            // the row. For a segment from (0, 0) to (10, 10) with reach 1.5, the spread is 1.5 x
            // 14.14 / 10, about 2.12 columns each way.
            const double along = x0 + (cy - y0) * dx / dy;
            const double spread = std::abs(lineReach / dy);
            span = clampedRange(std::floor(along - spread - 0.5) - kBandMargin,
                                std::ceil(along + spread - 0.5) + kBandMargin, columnBox.first,
                                columnBox.last);
        }
        for (std::int64_t column = span.first; column <= span.last; ++column) {
            const double cx = static_cast<double>(column) + 0.5;
            // Position of the nearest point along the segment. Clamping to 0..1 measures pixels
            // past an end from that end point, which rounds the ends.
            const double t =
                std::clamp(((cx - x0) * dx + (cy - y0) * dy) / lengthSquared, 0.0, 1.0);
            const double d = distance(cx, cy, x0 + dx * t, y0 + dy * t);
            if (d >= reach) {
                continue;
            }
            double coverage = 0.0;
            if (preserveInkBrushCoverage) {
                coverage = d <= core ? 1.0 : std::clamp((half + 0.75 - d) / 0.75, 0.0, 1.0);
            } else {
                coverage = std::clamp(half + 0.5 - d, 0.0, cap);
            }
            composite(canvas_.pixel(column, row), coverage * opacity, mergeCoverage);
        }
    }
}

// Paints one span of a polygon row, with the opacity serving as full coverage. From 2.5 to 5.5 it
// fills columns 2 to 5; from 2.6 to 3.4 no centre lies inside, the range is empty and nothing is
// written.
void InkTileRasterizer::fillRowSpan(std::int64_t row, double from, double to, Range bounds,
                                    double opacity) {
    // Centres from `from` to `to`, both included.
    const Range span =
        clampedRange(std::ceil(from - 0.5), std::floor(to - 0.5), bounds.first, bounds.last);
    for (std::int64_t column = span.first; column <= span.last; ++column) {
        composite(canvas_.pixel(column, row), opacity, false);
    }
}

void InkTileRasterizer::polygon(std::span<const TilePoint> points, double opacity) {
    const auto box = clipped(polygonBounds(points, opacity), clip_);
    if (!box) {
        return;
    }
    const auto [columnBox, rowBox] = *box;

    // An active edge table: edges sorted by their upper end join the active list when the scan
    // reaches them and leave it below their lower end, so a row looks only at the edges it
    // crosses. Each crossing is still computed from the edge's end points, as a lone row would.
    struct Edge {
        TilePoint from;  // point k - 1
        TilePoint to;    // point k
        double top;
        double bottom;
    };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The first point pairs with the last, which closes the polygon.
        const TilePoint& from = points[k == 0 ? points.size() - 1 : k - 1];
        const TilePoint& to = points[k];
        // Horizontal edges cross no centre line and would make the crossing formula divide by
        // zero.
        if (from.y != to.y) {
            edges.push_back({from, to, std::min(from.y, to.y), std::max(from.y, to.y)});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.top < b.top; });
    // These point into `edges`, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (std::int64_t row = rowBox.first; row <= rowBox.last; ++row) {
        const double y = static_cast<double>(row) + 0.5;
        // When the clip starts below the polygon's top, the first row takes in all the edges that
        // began above it, and the next line drops those that have already ended.
        while (next < edges.size() && edges[next].top <= y) {
            active.push_back(&edges[next++]);
        }
        // An edge counts from its top up to but not including its bottom. Where one edge ends at y
        // = 2.5 and the next goes on down from there, row 2 sees only the second, so the shared
        // point gives one crossing, not two.
        std::erase_if(active, [y](const Edge* edge) { return edge->bottom <= y; });
        crossings.clear();
        for (const Edge* edge : active) {
            // Exactly one end strictly below the row's centre line.
            if ((edge->from.y > y) == (edge->to.y > y)) {
                continue;
            }
            // Interpolates along the edge: from (0, 0) to (4, 8) at y = 2.5 this is -4 x -5.5 / -8
            // + 4 = 1.25.
            const double x =
                (edge->from.x - edge->to.x) * (y - edge->to.y) / (edge->from.y - edge->to.y) +
                edge->to.x;
            crossings.push_back({x, edge->to.y > edge->from.y ? 1 : -1});
        }
        if (crossings.size() < 2) {
            continue;
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // Spans where the winding number is not zero. At crossings that share one x, those that
        // bring the winding back towards zero count first, so two spans that touch end and start
        // there, as they do in a ribbon that does not overlap itself.
        int winding = 0;
        double spanStart = 0.0;
        for (std::size_t i = 0; i < crossings.size();) {
            std::size_t end = i;
            // `ups` counts crossings of direction +1, which are edges running down the board;
            // `downs` counts the -1 ones. Counting them makes the result independent of how the
            // sort ordered equal x values.
            int ups = 0;
            int downs = 0;
            while (end < crossings.size() && crossings[end].x == crossings[i].x) {
                (crossings[end].direction > 0 ? ups : downs) += 1;
                ++end;
            }
            const double x = crossings[i].x;
            while (ups + downs > 0) {
                int step = 0;
                if (winding > 0 && downs > 0) {
                    step = -1;
                } else if (winding < 0 && ups > 0) {
                    step = 1;
                } else {
                    step = ups > 0 ? 1 : -1;
                }
                (step > 0 ? ups : downs) -= 1;
                // A span opens when the winding leaves zero and is filled when it returns.
                // Crossings +1 at 1, +1 at 3, -1 at 6 and -1 at 8 give a single fill from 1 to 8,
                // so the overlap is not blended twice.
                const int before = winding;
                winding += step;
                if (before == 0) {
                    spanStart = x;
                } else if (winding == 0) {
                    fillRowSpan(row, spanStart, x, columnBox, opacity);
                }
            }
            i = end;
        }
    }
}

void InkTileRasterizer::dot(double x, double y, double radius, double opacity) {
    const auto box = clipped(boundsOf(InkTileDot{x, y, radius, opacity}), clip_);
    if (!box) {
        return;
    }
    const auto [columnBox, rowBox] = *box;
    const double core = std::max(radius - 0.75, 0.0);
    for (std::int64_t row = rowBox.first; row <= rowBox.last; ++row) {
        for (std::int64_t column = columnBox.first; column <= columnBox.last; ++column) {
            const double d =
                distance(static_cast<double>(column) + 0.5, static_cast<double>(row) + 0.5, x, y);
            // The cut comes before the ramp reaches zero. At radius 3, coverage is 1 up to
            // distance 3, 0.6 at 3.3 and a third at 3.5; beyond that nothing is written.
            if (d > radius + 0.5) {
                continue;
            }
            const double coverage =
                d <= core ? 1.0 : std::clamp((radius + 0.75 - d) / 0.75, 0.0, 1.0);
            composite(canvas_.pixel(column, row), coverage * opacity, false);
        }
    }
}

}  // namespace corvane
