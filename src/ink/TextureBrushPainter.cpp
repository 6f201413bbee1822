/*
 * Turns a stroke's raw samples into a list of drawing steps (dots, segments, a polygon) for three
 * textured brushes; no pixel is touched here. steps() deals with zero or one sample itself and
 * hands longer strokes to the painter for the brush kind, which appends its base layer first and
 * the grain-dependent strokes after it. reach() repeats the painters' width, offset and threshold
 * formulas to tell how far from the samples those steps extend, and reachBounds() widens the
 * samples' box by it. A constant changed in a painter must therefore change in reach() too, or the
 * box no longer fits the ink.
 */
#include "ink/TextureBrushPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ink/InkMath.h"
#include "ink/SampleTangent.h"
#include "ink/TextureGrain.h"

namespace corvane {

namespace {

using ink_math::clampKeepingNaN;
using ink_math::maxKeepingNaN;
using ink_math::minKeepingNaN;

TilePoint pointOf(const InkInputSample& sample) {
    return {sample.x(), sample.y()};
}

// A sample without pressure counts as fully pressed, which gives the ink brush its widest ribbon
// there.
double pressureOf(const InkInputSample& sample) {
    return sample.pressureAvailable() ? clampKeepingNaN(sample.pressure(), 0.0, 1.0) : 1.0;
}

// One segment of the raw polyline with its unit direction and normal.
struct Segment {
    TilePoint from;
    TilePoint to;
    double length;
    double ux;
    double uy;

    // The segment from sample i - 1 to sample i; none when it has no length.
    static std::optional<Segment> between(const InkInputSample& a, const InkInputSample& b) {
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double u = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that a NaN length is refused along with zero; the divisions by
        // u here and in the painters rely on it.
        if (!(u > 0.0)) {
            return std::nullopt;
        }
        return Segment{pointOf(a), pointOf(b), u, dx / u, dy / u};
    }
    double nx() const { return -uy; }
    double ny() const { return ux; }
};

// A whole count from a real one that the loops below can run; none when it is not a number or
// absurdly large (no stroke within the tile budget gets near it).
std::optional<std::int64_t> loopCount(double value) {
    constexpr double kLargest = 1e9;
    // The range is tested before the cast because converting NaN or an out-of-range double to an
    // integer is undefined. Callers round up first, so the cast drops no fraction.
    if (!(value >= 0.0 && value <= kLargest)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// The mean over the steps of how much speed lightens the ink, within 0.24..1.
double averageVelocityOpacity(std::span<const InkInputSample> samples, double velocityOpacity) {
    const std::size_t n = samples.size();
    if (n <= 1 || velocityOpacity <= 0.0) {
        return 1.0;
    }
    double sum = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto micros =
            elapsedBetween(samples[i - 1].timestamp(), samples[i].timestamp()).count();
        // Steps whose time stands still or runs backwards have no usable speed. They count as full
        // opacity and still weigh in the mean, which divides by n - 1.
        if (micros <= 0) {
            sum += 1.0;
            continue;
        }
        const double dx = samples[i].x() - samples[i - 1].x();
        const double dy = samples[i].y() - samples[i - 1].y();
        const double v = std::sqrt(dx * dx + dy * dy) / (static_cast<double>(micros) / 1'000'000.0);
        // At 10 px in 10,000 microseconds v is 1000 px/s; with velocityOpacity 1 the step gives 1
        // / (1 + 1) = 0.5.
        sum += clampKeepingNaN(1.0 / (v / 1000.0 * velocityOpacity + 1.0), 0.24, 1.0);
    }
    return clampKeepingNaN(sum / static_cast<double>(n - 1), 0.24, 1.0);
}

// The farthest of the reaches given, passing over those that are not a number (their steps draw
// nothing); NaN when every one is.
double farthest(std::initializer_list<double> reaches) {
    double widest = std::numeric_limits<double>::quiet_NaN();
    for (const double reach : reaches) {
        // Comparing with the initial NaN is false, so the negated test lets the first real number
        // in; {NaN, 2, 1} gives 2.
        if (!std::isnan(reach) && !(reach <= widest)) {
            widest = reach;
        }
    }
    return widest;
}

}  // namespace

double TextureBrushPainter::reach() const {
    const double maxRadius = settings_.maxRadius;
    const double d = 2.0 * maxRadius;
    // Offsets go to either side of the line, so only their magnitude matters, even for a negative
    // radius.
    const double size = std::abs(d);
    // Tested before the brush kind, as in steps(), because a lone sample becomes the same dot
    // whatever the brush.
    if (samples_.size() == 1) {
        return maxKeepingNaN(0.5 * maxRadius, 0.8) + 0.5;
    }
    const auto segment = [](double offset, double width, double ramp) {
        return offset + width / 2.0 + ramp;
    };
    switch (kind_) {
        case TextureBrushTileKind::pencil: {
            const double g = clampKeepingNaN(settings_.grain, 0.0, 1.0);
            const double core = segment(0.0, maxKeepingNaN(0.16 * d, 0.45), 0.5);
            if (!(g > 0.05)) {
                return core;
            }
            // Core, edge fibres and grain strokes, the last at their largest offset, where e is 1.
            // With maxRadius 2 and grain 1 they reach 0.82, 2.025 and 1.675, so the fibres decide.
            return farthest({core, segment(0.3 * size * g, maxKeepingNaN(0.07 * d, 0.65), 0.5),
                             segment(0.25 * size * g, maxKeepingNaN(0.08 * d, 0.35), 0.5)});
        }
        case TextureBrushTileKind::inkBrush: {
            // 1.38 is the ribbon's pressure factor 1 + 0.38 at full pressure, with a taper factor
            // of 1.
            const double ribbon = maxKeepingNaN(maxRadius * 1.38, 0.4);
            if (!(clampKeepingNaN(settings_.grain, 0.0, 1.0) > 0.0)) {
                return ribbon;
            }
            // 0.34 is 0.16 + 0.18, the hair offset in paintInkBrush when its grain value is 1.
            return farthest(
                {ribbon, segment(0.34 * size, maxKeepingNaN(0.32 * maxRadius, 0.8), 0.75)});
        }
        case TextureBrushTileKind::dryBrush: {
            // The same floor of 0.65 as in paintDryBrush, so there is no early return for a grain
            // of zero: the bristles are drawn regardless.
            const double g = maxKeepingNaN(clampKeepingNaN(settings_.grain, 0.0, 1.0), 0.65);
            return farthest({segment(0.0, maxKeepingNaN(0.18 * d, 0.7), 0.5),
                             segment(0.5 * size * g, maxKeepingNaN(0.09 * d, 0.45), 0.5)});
        }
    }
    return 0.0;
}

std::optional<ProcessedStrokeBounds> TextureBrushPainter::reachBounds() const {
    if (samples_.empty()) {
        return std::nullopt;
    }
    const double widening = reach();
    // No box is returned when the reach is unknown, whereas unusable positions give a box of NaN
    // further down; callers can tell the two apart.
    if (std::isnan(widening)) {
        return std::nullopt;
    }
    ProcessedStrokeBounds box{samples_[0].x(), samples_[0].y(), samples_[0].x(), samples_[0].y()};
    // A NaN or an infinity in any position makes the sum so, and the box then says it.
    double everything = 0.0;
    for (const InkInputSample& sample : samples_) {
        everything += sample.x() + sample.y();
        // std::min and std::max keep their first argument when the second is NaN, so a bad sample
        // would vanish from the box unnoticed; the sum is what reveals it.
        box.left = std::min(box.left, sample.x());
        box.top = std::min(box.top, sample.y());
        box.right = std::max(box.right, sample.x());
        box.bottom = std::max(box.bottom, sample.y());
    }
    if (!std::isfinite(everything)) {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        return ProcessedStrokeBounds{kNaN, kNaN, kNaN, kNaN};
    }
    // A pixel is drawn when its centre is within reach; its square extends half a pixel more.
    const double margin = widening + 0.5;
    return ProcessedStrokeBounds{box.left - margin, box.top - margin, box.right + margin,
                                 box.bottom + margin};
}

std::vector<InkTileStep> TextureBrushPainter::steps() const {
    std::vector<InkTileStep> steps;
    if (samples_.empty()) {
        return steps;
    }
    // A lone sample has neither a segment nor a tangent, so the painters would leave no mark. With
    // maxRadius 4 the dot's radius is 2, at 0.6 of the stroke's opacity.
    if (samples_.size() == 1) {
        steps.emplace_back(InkTileDot{samples_[0].x(), samples_[0].y(),
                                      maxKeepingNaN(0.5 * settings_.maxRadius, 0.8),
                                      0.6 * settings_.opacity});
        return steps;
    }
    switch (kind_) {
        case TextureBrushTileKind::pencil:
            paintPencil(steps);
            break;
        case TextureBrushTileKind::inkBrush:
            paintInkBrush(steps);
            break;
        case TextureBrushTileKind::dryBrush:
            paintDryBrush(steps);
            break;
    }
    return steps;
}

void TextureBrushPainter::paintCoreLine(std::vector<InkTileStep>& steps, double width,
                                        double opacity) const {
    // Segment::between is not used here, so repeated samples still yield zero-length steps, which
    // the fibres, grain strokes and bristles skip.
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        steps.emplace_back(InkTileSegment{samples_[i - 1].x(), samples_[i - 1].y(), samples_[i].x(),
                                          samples_[i].y(), width, opacity, true});
    }
}

void TextureBrushPainter::paintPencil(std::vector<InkTileStep>& steps) const {
    const double d = 2.0 * settings_.maxRadius;
    const double o = settings_.opacity;
    const double g = clampKeepingNaN(settings_.grain, 0.0, 1.0);
    // 1. The core line.
    paintCoreLine(steps, maxKeepingNaN(0.16 * d, 0.45), (0.22 + 0.08 * g) * o);
    if (!(g > 0.05)) {
        return;
    }
    const double fibreWidth = maxKeepingNaN(0.07 * d, 0.65);
    const double fibreOpacity = o * (0.18 + 0.06 * g) * g;
    const double maxLength = maxKeepingNaN(0.45 * d, 2.2);
    const double grainWidth = maxKeepingNaN(0.08 * d, 0.35);
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const auto segment = Segment::between(samples_[i - 1], samples_[i]);
        if (!segment) {
            continue;
        }
        const double u = segment->length;
        // 2. Two edge fibres, either side of the segment.
        for (const double k : {-0.3, 0.3}) {
            // With d = 10 and g = 0.5 the fibres lie 1.5 px to each side; less grain draws them in
            // towards the core and fades them.
            const double shift = k * d * g;
            steps.emplace_back(InkTileSegment{
                segment->from.x + segment->nx() * shift, segment->from.y + segment->ny() * shift,
                segment->to.x + segment->nx() * shift, segment->to.y + segment->ny() * shift,
                fibreWidth, fibreOpacity});
        }
        // 3. Short grain strokes along it, placed and shaded by the grain.
        const auto count = loopCount(maxKeepingNaN(std::ceil(u / (0.85 * maxLength)), 2.0));
        // Only this segment loses its grain strokes, since the count depends on its length; its
        // fibres are already in the list.
        if (!count) {
            continue;
        }
        const double countReal = static_cast<double>(*count);
        const double length = minKeepingNaN(u / countReal * 0.72, maxLength);
        for (std::int64_t j = 0; j < *count; ++j) {
            // Each stroke of a segment passes the same sample and seed, so the salt alone tells
            // them apart.
            const auto salt = 37 * static_cast<std::int64_t>(i) + 11 * j;
            const double e = textureGrain(samples_[i], salt, grainSeed_);
            // Low grain values leave a slot empty, which breaks up the texture.
            if (e < 0.18) {
                continue;
            }
            // Positions are fractions of the segment: the middle of slot j, nudged by the grain.
            // For j = 1 of 4 and e = 1 that is 0.375 + 0.0225 = 0.3975.
            const double centre =
                (static_cast<double>(j) + 0.5) / countReal + 0.18 / countReal * (e - 0.5);
            const double half = (0.7 + 0.35 * e) * length / 2.0 / u;
            const double a = clampKeepingNaN(centre - half, 0.0, 1.0);
            const double b = clampKeepingNaN(centre + half, 0.0, 1.0);
            // The same e also sets the sideways offset: 0.5 lies on the line, 1 lies 0.25 * d * g
            // off it, the limit reach() uses.
            const double q = (e - 0.5) * d * 0.5 * g;
            steps.emplace_back(
                InkTileSegment{segment->from.x + segment->ux * a * u + segment->nx() * q,
                               segment->from.y + segment->uy * a * u + segment->ny() * q,
                               segment->from.x + segment->ux * b * u + segment->nx() * q,
                               segment->from.y + segment->uy * b * u + segment->ny() * q,
                               grainWidth, (0.085 + 0.11 * e) * o * g});
        }
    }
}

void TextureBrushPainter::paintInkBrush(std::vector<InkTileStep>& steps) const {
    const std::size_t n = samples_.size();
    const double maxRadius = settings_.maxRadius;
    const double o = settings_.opacity;
    // 1. The ribbon: left edge points forward, right edge points back.
    std::vector<TilePoint> left;
    std::vector<TilePoint> right;
    left.reserve(n);
    right.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [gx, gy] = sampleTangent(samples_, i);
        const double length = std::sqrt(gx * gx + gy * gy);
        // A sample without direction is left out of both edges, so left and right keep matching
        // points.
        if (length == 0.0) {
            continue;
        }
        // Progress goes by sample index, not by distance. steps() sends only strokes of two or
        // more samples here, so n - 1 is not zero.
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        const double taper = ink_math::taperFactor(t, settings_.startTaper, settings_.endTaper);
        // With maxRadius 10, no taper and pressure 0.5 the half width is 10 * 1.19 = 11.9; the
        // floor of 0.4 keeps tapered ends from vanishing.
        const double half = maxKeepingNaN(
            maxRadius * 2.0 * taper * (1.0 + 0.38 * pressureOf(samples_[i])) / 2.0, 0.4);
        const double nx = -gy / length;
        const double ny = gx / length;
        left.push_back({samples_[i].x() + nx * half, samples_[i].y() + ny * half});
        right.push_back({samples_[i].x() - nx * half, samples_[i].y() - ny * half});
    }
    if (left.size() >= 2) {
        // The right edge is appended backwards to make one closed outline: L0 L1 L2 R2 R1 R0. In
        // forward order the outline would cross itself.
        left.insert(left.end(), right.rbegin(), right.rend());
        steps.emplace_back(InkTilePolygon{
            std::move(left), averageVelocityOpacity(samples_, settings_.velocityOpacity) * o});
    }
    // 2. Hairs along every second segment, placed by the hashed grain.
    const double g = clampKeepingNaN(settings_.grain, 0.0, 1.0);
    if (!(g > 0.0)) {
        return;
    }
    const double d = 2.0 * maxRadius;
    const double hairWidth = maxKeepingNaN(0.32 * maxRadius, 0.8);
    // Five samples give hairs for i = 1 and 3, that is for samples 0 to 1 and 2 to 3.
    for (std::size_t i = 1; i < n; i += 2) {
        const auto segment = Segment::between(samples_[i - 1], samples_[i]);
        if (!segment) {
            continue;
        }
        const double h = seededTextureGrain(samples_[i], static_cast<std::int64_t>(i), grainSeed_);
        // For a positive radius the shift is positive, so hairs lie on the ribbon's left-edge
        // side, between 0.16 and 0.34 of d as h goes from 0 to 1.
        const double shift = (0.16 + 0.18 * h) * d;
        steps.emplace_back(InkTileSegment{
            segment->from.x + segment->nx() * shift, segment->from.y + segment->ny() * shift,
            segment->to.x + segment->nx() * shift, segment->to.y + segment->ny() * shift, hairWidth,
            o * 0.14 * g, false, true});
    }
}

void TextureBrushPainter::paintDryBrush(std::vector<InkTileStep>& steps) const {
    const double d = 2.0 * settings_.maxRadius;
    const double o = settings_.opacity;
    const double g = maxKeepingNaN(clampKeepingNaN(settings_.grain, 0.0, 1.0), 0.65);
    // 1. The core line.
    paintCoreLine(steps, maxKeepingNaN(0.18 * d, 0.7), (0.16 + 0.08 * g) * o);
    // 2. Bristles along each segment, placed by the grain.
    const auto bristles = loopCount(maxKeepingNaN(std::ceil(d / 4.0), 2.0));
    // The count depends on the brush size alone, so a refusal ends the bristles for the whole
    // stroke; the core line stays. A d of 10 gives ceil(2.5) = 3 bristles.
    if (!bristles) {
        return;
    }
    const double width = maxKeepingNaN(0.09 * d, 0.45);
    const double opacity = o * 0.18 * g;
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const auto segment = Segment::between(samples_[i - 1], samples_[i]);
        if (!segment) {
            continue;
        }
        const double u = segment->length;
        for (std::int64_t j = 0; j < *bristles; ++j) {
            const auto salt = 41 * static_cast<std::int64_t>(i) + 17 * j;
            const double e = textureGrain(samples_[i], salt, grainSeed_);
            if (e < 0.38) {
                continue;
            }
            // Both ends are shortened by the same amount: for u = 10 and e = 0.5 it is 1.7 px,
            // leaving 6.6 px.
            const double inset = clampKeepingNaN(0.08 + 0.18 * e, 0.0, 0.35) * u;
            // With d = 10 and g = 1 a bristle at e = 0.5 runs on the line and one at e = 1 runs 5
            // px beside it, the offset reach() allows for.
            const double q = (e - 0.5) * d * g;
            steps.emplace_back(InkTileSegment{
                segment->from.x + segment->ux * inset + segment->nx() * q,
                segment->from.y + segment->uy * inset + segment->ny() * q,
                segment->to.x - segment->ux * inset + segment->nx() * q,
                segment->to.y - segment->uy * inset + segment->ny() * q, width, opacity});
        }
    }
}

}  // namespace corvane
