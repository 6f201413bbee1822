#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "rendering/canvas/ArgbColor.h"

namespace corvane {

enum class PaintStyle : std::uint8_t { fill, stroke };
enum class StrokeCap : std::uint8_t { butt, round, square };
enum class StrokeJoin : std::uint8_t { miter, round, bevel };

// How one drawing operation of a `BoardCanvas` is painted. The defaults are those of a new paint
// in the canvas model the painters are written against: opaque black fill, width 0, butt caps,
// miter joins, anti-aliased, no blur. Every paint blends source-over.
struct CanvasPaint {
    ArgbColor color{0xFF000000u};
    PaintStyle style = PaintStyle::fill;
    // Kept in single precision on purpose: painters derive sizes from the width as the paint
    // stores it, so a thickness and the width made from it can differ in the last digits.
    float strokeWidth = 0.0f;
    StrokeCap cap = StrokeCap::butt;
    StrokeJoin join = StrokeJoin::miter;
    bool antiAlias = true;
    // A normal Gaussian blur of the painted shape, given by its standard deviation in the
    // canvas's logical units: it grows with the canvas's scale.
    std::optional<double> blurSigma{};

    // A width in single precision: not-a-number and negative widths become 0, widths beyond the
    // float range its largest value.
    static float widthFrom(double width) {
        if (!(width > 0.0)) {
            return 0.0f;
        }
        constexpr double largest = std::numeric_limits<float>::max();
        return static_cast<float>(width < largest ? width : largest);
    }

    // The widest stroke drawn, in device pixels: a wider one is drawn this wide. That still
    // covers any image within two million pixels of the stroke's line, and keeps its outline
    // within the coordinates the rasterizer resolves, so that how much of the image an absurdly
    // thick stroke (a damaged file) covers does not depend on where a number runs out.
    static constexpr double kMaxDeviceStrokeWidth = 4194304.0;  // 2^22

    // The stroke's width in device pixels under a uniform scale of `deviceScale`, at most
    // `kMaxDeviceStrokeWidth`.
    double deviceStrokeWidth(double deviceScale) const {
        const double width = static_cast<double>(strokeWidth) * deviceScale;
        return width > kMaxDeviceStrokeWidth ? kMaxDeviceStrokeWidth : width;
    }

    static CanvasPaint filled(ArgbColor color) {
        CanvasPaint paint;
        paint.color = color;
        return paint;
    }
    static CanvasPaint stroked(ArgbColor color, double width, StrokeCap cap = StrokeCap::round,
                               StrokeJoin join = StrokeJoin::round) {
        CanvasPaint paint;
        paint.color = color;
        paint.style = PaintStyle::stroke;
        paint.strokeWidth = widthFrom(width);
        paint.cap = cap;
        paint.join = join;
        return paint;
    }
};

}  // namespace corvane
