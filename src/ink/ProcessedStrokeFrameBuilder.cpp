#include "ink/ProcessedStrokeFrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ink/InkMath.h"

namespace corvane {

namespace {

using ink_math::clampKeepingNaN;
using ink_math::maxKeepingNaN;
using ink_math::minKeepingNaN;

ProcessedBrushCommandKind commandKindFor(BrushKind kind) {
    switch (kind) {
        case BrushKind::pressurePen:
        case BrushKind::brushPen:
            return ProcessedBrushCommandKind::ribbon;
        case BrushKind::marker:
            return ProcessedBrushCommandKind::marker;
        case BrushKind::calligraphyPen:
            return ProcessedBrushCommandKind::calligraphyRibbon;
        case BrushKind::pencil:
        case BrushKind::inkBrush:
        case BrushKind::dryBrush:
            return ProcessedBrushCommandKind::dab;
    }
    return ProcessedBrushCommandKind::ribbon;
}

struct HalfExtents {
    double x;
    double y;
};

HalfExtents halfExtentsOf(const ProcessedInkDab& dab, bool calligraphy, std::size_t dabCount) {
    if (calligraphy && dabCount == 1) {
        return {dab.radius, dab.radius};
    }
    const double cosine = std::cos(dab.rotation);
    const double sine = std::sin(dab.rotation);
    if (calligraphy) {
        // A flat nib: a segment of half-length `radius` at the dab's angle.
        return {dab.radius * std::abs(cosine), dab.radius * std::abs(sine)};
    }
    // An ellipse with semi-axis a along the rotation and b across it.
    const double a = maxKeepingNaN(dab.radius * maxKeepingNaN(dab.aspectRatio, 1.0), 0.1);
    const double b = maxKeepingNaN(dab.radius, 0.1);
    const double ac = a * cosine;
    const double bs = b * sine;
    const double as = a * sine;
    const double bc = b * cosine;
    return {std::sqrt(ac * ac + bs * bs), std::sqrt(as * as + bc * bc)};
}

}  // namespace

ProcessedStrokeBounds dirtyBoundsForDabs(std::span<const ProcessedInkDab> dabs, bool calligraphy) {
    if (dabs.empty()) {
        return {};
    }
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    ProcessedStrokeBounds bounds{kInfinity, kInfinity, -kInfinity, -kInfinity};
    const auto widen = [&](const ProcessedInkDab& dab) {
        const HalfExtents half = halfExtentsOf(dab, calligraphy, dabs.size());
        bounds.left = minKeepingNaN(bounds.left, dab.x - half.x - 1.0);
        bounds.top = minKeepingNaN(bounds.top, dab.y - half.y - 1.0);
        bounds.right = maxKeepingNaN(bounds.right, dab.x + half.x + 1.0);
        bounds.bottom = maxKeepingNaN(bounds.bottom, dab.y + half.y + 1.0);
    };

    // The footprint's half extents lie between the shorter and the longer semi-axis, which need
    // no trigonometry. A first pass finds, for each edge, how far out some dab surely reaches; only
    // dabs that might reach beyond that can set an edge, and only those are measured exactly.
    // Anything that is not finite is measured exactly, so NaN goes where it would have gone.
    struct Reach {
        double shortest;
        double longest;
    };
    const auto reachOf = [calligraphy](const ProcessedInkDab& dab) {
        if (calligraphy) {
            // radius x |cos| or |sin|, or the radius itself for a lone dab.
            return Reach{std::min(dab.radius, 0.0), std::max(dab.radius, 0.0)};
        }
        const double a = std::max(dab.radius * std::max(dab.aspectRatio, 1.0), 0.1);
        const double b = std::max(dab.radius, 0.1);
        return Reach{std::min(a, b), std::max(a, b)};
    };
    ProcessedStrokeBounds sure{kInfinity, kInfinity, -kInfinity, -kInfinity};
    // One test for all: a NaN or an infinity anywhere makes the sum so.
    double everything = 0.0;
    for (const ProcessedInkDab& dab : dabs) {
        const Reach reach = reachOf(dab);
        everything += dab.x + dab.y + dab.rotation + dab.radius + dab.aspectRatio + reach.longest;
        sure.left = std::min(sure.left, dab.x - reach.shortest);
        sure.top = std::min(sure.top, dab.y - reach.shortest);
        sure.right = std::max(sure.right, dab.x + reach.shortest);
        sure.bottom = std::max(sure.bottom, dab.y + reach.shortest);
    }
    if (!std::isfinite(everything)) {
        for (const ProcessedInkDab& dab : dabs) {
            widen(dab);
        }
        return bounds;
    }
    for (const ProcessedInkDab& dab : dabs) {
        // A little more than the longest semi-axis, for the rounding of the exact extents.
        const double longest = reachOf(dab).longest * (1.0 + 1e-12) + 1e-9;
        if (dab.x - longest <= sure.left || dab.y - longest <= sure.top ||
            dab.x + longest >= sure.right || dab.y + longest >= sure.bottom) {
            widen(dab);
        }
    }
    return bounds;
}

ProcessedStrokeFrame buildProcessedPressurePenFrame(std::int64_t argbColor,
                                                    std::vector<ProcessedInkDab> dabs,
                                                    std::int64_t sequence,
                                                    const PressurePenSettings& settings,
                                                    std::string strokeId,
                                                    ProcessedStrokeFrameOwnership frameOwnership) {
    const BrushKind kind = settings.brushKind;
    const bool calligraphy = kind == BrushKind::calligraphyPen;
    const ProcessedStrokeBounds dirty = dirtyBoundsForDabs(dabs, calligraphy);
    std::vector<ProcessedBrushCommand> commands;
    if (!dabs.empty()) {
        const bool marker = kind == BrushKind::marker;
        // Only calligraphy carries its opacity on the command; the other kinds have it in
        // their dabs.
        const double opacity = calligraphy ? clampKeepingNaN(settings.opacity, 0.0, 1.0) : 1.0;
        commands.emplace_back(
            std::move(dabs), commandKindFor(kind),
            marker ? ProcessedBrushBlendMode::marker : ProcessedBrushBlendMode::sourceOver,
            argbColor, opacity, marker ? ProcessedStrokeCap::square : ProcessedStrokeCap::round,
            marker ? ProcessedStrokeJoin::bevel : ProcessedStrokeJoin::round);
    }
    return ProcessedStrokeFrame(std::move(strokeId), sequence, dirty, std::move(commands),
                                frameOwnership);
}

}  // namespace corvane
