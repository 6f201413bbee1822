#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "ink/InkTileCanvas.h"
#include "ink/InkTileStep.h"

namespace corvane {

// The drawing steps of the texture tile rasteriser over one canvas, in one colour. Pixels are
// sampled at their centres (x + 0.5, y + 0.5); every write is a byte-exact composite of the
// colour (straight ARGB) at a coverage into premultiplied BGRA:
//   alpha = clamp(A/255 x coverage, 0, 1); toByte(v) = round(clamp(v, 0, 1) x 255), halves away
//   from zero; merge: a pixel whose alpha byte is already >= toByte(alpha) stays, else it becomes
//   the colour at alpha; source-over: c = toByte(c/255 x alpha + stored/255 x (1 - alpha)).
// A step whose size, position or opacity is NaN draws nothing; each step bounds its loop by its
// own box clipped to the canvas, or to the clip rectangle when one is set: a pixel gets the same
// bytes whatever the clip, so a tile can be painted again on its own.
class InkTileRasterizer {
  public:
    InkTileRasterizer(InkTileCanvas& canvas, std::uint32_t argb);

    // Writes only within `box` (within the canvas) from now on.
    void clipTo(const InkPixelBox& box) { clip_ = box; }

    // The pixels `step` may write on the canvas, whatever the clip; none when it writes nothing
    // there.
    std::optional<InkPixelBox> reach(const InkTileStep& step) const;
    void draw(const InkTileStep& step);

    // An anti-aliased segment of width w at opacity o. With preserveInkBrushCoverage it has a
    // solid core and a 0.75-px ramp; otherwise coverage is clamp(w/2 + 0.5 - d, 0, min(w, 1)).
    void lineSegment(double x0, double y0, double x1, double y1, double width, double opacity,
                     bool mergeCoverage = false, bool preserveInkBrushCoverage = false);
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
    // A step's box in whole pixel columns and rows, before clipping; NaN draws nothing.
    struct Bounds {
        double left;
        double top;
        double right;
        double bottom;
    };

    // [ceil-or-floor'd low, high] clamped to [min, max]; empty for NaN.
    static Range clampedRange(double low, double high, std::int64_t min, std::int64_t max);
    static std::optional<Bounds> boundsOf(const InkTileSegment& segment);
    static std::optional<Bounds> boundsOf(const InkTilePolygon& polygon);
    static std::optional<Bounds> polygonBounds(std::span<const TilePoint> points, double opacity);
    static std::optional<Bounds> boundsOf(const InkTileDot& dot);
    // The columns and rows of `bounds` within `box`; none when they miss it.
    static std::optional<std::pair<Range, Range>> clipped(const std::optional<Bounds>& bounds,
                                                          const InkPixelBox& box);
    void composite(std::uint8_t* pixel, double coverage, bool merge) const;
    void fillRowSpan(std::int64_t row, double from, double to, Range bounds, double opacity);

    InkTileCanvas& canvas_;
    InkPixelBox clip_;
    double blue_;
    double green_;
    double red_;
    double alpha_;
};

}  // namespace corvane
