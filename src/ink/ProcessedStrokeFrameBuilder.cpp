#include "ink/ProcessedStrokeFrameBuilder.h"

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
    const double r = dab.rotation;
    if (calligraphy && dabCount == 1) {
        return {dab.radius, dab.radius};
    }
    if (calligraphy) {
        // A flat nib: a segment of half-length `radius` at the dab's angle.
        return {dab.radius * std::abs(std::cos(r)), dab.radius * std::abs(std::sin(r))};
    }
    // An ellipse with semi-axis a along the rotation and b across it.
    const double a = maxKeepingNaN(dab.radius * maxKeepingNaN(dab.aspectRatio, 1.0), 0.1);
    const double b = maxKeepingNaN(dab.radius, 0.1);
    const double ac = a * std::cos(r);
    const double bs = b * std::sin(r);
    const double as = a * std::sin(r);
    const double bc = b * std::cos(r);
    return {std::sqrt(ac * ac + bs * bs), std::sqrt(as * as + bc * bc)};
}

}  // namespace

ProcessedStrokeBounds dirtyBoundsForDabs(std::span<const ProcessedInkDab> dabs, bool calligraphy) {
    if (dabs.empty()) {
        return {};
    }
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    ProcessedStrokeBounds bounds{kInfinity, kInfinity, -kInfinity, -kInfinity};
    for (const ProcessedInkDab& dab : dabs) {
        const HalfExtents half = halfExtentsOf(dab, calligraphy, dabs.size());
        bounds.left = minKeepingNaN(bounds.left, dab.x - half.x - 1.0);
        bounds.top = minKeepingNaN(bounds.top, dab.y - half.y - 1.0);
        bounds.right = maxKeepingNaN(bounds.right, dab.x + half.x + 1.0);
        bounds.bottom = maxKeepingNaN(bounds.bottom, dab.y + half.y + 1.0);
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
