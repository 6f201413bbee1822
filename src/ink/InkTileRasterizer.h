#pragma once

#include <cstdint>
#include <span>

#include "ink/InkTileCanvas.h"

namespace corvane {

// A point of a ribbon polygon, board logical pixels.
struct TilePoint {
    double x = 0.0;
    double y = 0.0;
};

// The drawing steps of the texture tile rasteriser over one canvas, in one colour. Pixels are
// sampled at their centres (x + 0.5, y + 0.5); every write is a byte-exact composite of the
// colour (straight ARGB) at a coverage into premultiplied BGRA:
//   alpha = clamp(A/255 x coverage, 0, 1); toByte(v) = round(clamp(v, 0, 1) x 255), halves away
//   from zero; merge: a pixel whose alpha byte is already >= toByte(alpha) stays, else it becomes
//   the colour at alpha; source-over: c = toByte(c/255 x alpha + stored/255 x (1 - alpha)).
// A step whose size, position or opacity is NaN draws nothing; each step bounds its loop by its
// own box clipped to the canvas.
class InkTileRasterizer {
  public:
    InkTileRasterizer(InkTileCanvas& canvas, std::uint32_t argb);

    // An anti-aliased segment of width w at opacity o. With preserveInkBrushCoverage it has a
    // solid core and a 0.75-px ramp; otherwise coverage is clamp(w/2 + 0.5 - d, 0, min(w, 1)).
    void lineSegment(double x0, double y0, double x1, double y1, double width, double opacity,
                     bool mergeCoverage = false, bool preserveInkBrushCoverage = false);
    // One merged segment per consecutive pair of points.
    template <class Points, class Position>
    void polyline(const Points& points, const Position& position, double width, double opacity) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const TilePoint a = position(points[i - 1]);
            const TilePoint b = position(points[i]);
            lineSegment(a.x, a.y, b.x, b.y, width, opacity, true);
        }
    }
    // The pixels whose centres the closed polygon winds around (non-zero rule), without
    // anti-aliasing, source-over at opacity o.
    void polygon(std::span<const TilePoint> points, double opacity);
    // A round dot of radius r with a 0.75-px ramp, source-over at opacity o.
    void dot(double x, double y, double radius, double opacity);

  private:
    struct Range {
        std::int64_t first = 0;
        std::int64_t last = -1;
        bool empty() const { return last < first; }
    };

    // [ceil-or-floor'd low, high] clamped to the canvas columns or rows; empty for NaN.
    static Range clampedRange(double low, double high, std::int64_t min, std::int64_t max);
    Range columns(double low, double high) const {
        return clampedRange(low, high, canvas_.left(), canvas_.right() - 1);
    }
    Range rows(double low, double high) const {
        return clampedRange(low, high, canvas_.top(), canvas_.bottom() - 1);
    }
    void composite(std::uint8_t* pixel, double coverage, bool merge) const;
    void fillRowSpan(std::int64_t row, double from, double to, Range bounds, double opacity);

    InkTileCanvas& canvas_;
    double blue_;
    double green_;
    double red_;
    double alpha_;
};

}  // namespace corvane
