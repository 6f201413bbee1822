/*
 * Computes where the toolbar, its docked panel, the recording display and the inline text editor
 * go in a viewport, as functions of their arguments with no stored state. Toolbar widths build on
 * one another, from the limit through the scroll width to an estimate used while no measured
 * region is given. Positions are then clamped to the margins, and where the viewport is too small
 * the upper bound falls back to the lower one, which pins the item to the top or left margin.
 */
#include "ui/FloatingLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// std::clamp, except that a value that is not a number lands on `low` and the infinities on the
// bound they point to, so no result is ever NaN.
double clampFinite(double value, double low, double high) {
    if (std::isnan(value)) {
        return low;
    }
    // std::clamp requires low <= high. Callers whose upper bound depends on the viewport raise it
    // with std::max first, and new callers must do the same.
    return std::clamp(value, low, high);
}

double width(const QRectF& region) {
    return region.right() - region.left();
}

double height(const QRectF& region) {
    return region.bottom() - region.top();
}

}  // namespace

// A viewport narrower than the minimum plus both margins still yields the minimum, so the toolbar
// can be wider than the space it has.
double FloatingLayout::toolbarMaxWidth(QSizeF viewport) {
    return clampFinite(viewport.width() - 2.0 * kMargin, kToolbarMinMaxWidth, kToolbarMaxMaxWidth);
}

// The upper bound is the full row width: past it more room adds nothing, as there is nothing left
// to scroll.
double FloatingLayout::toolbarScrollWidth(double maxWidth) {
    const double available = std::max(maxWidth - kToolbarHorizontalPadding, 1.0);
    return clampFinite(available - kToolbarHandleSpace, kToolbarMinScrollWidth, kToolbarRowWidth);
}

double FloatingLayout::estimatedToolbarWidth(QSizeF viewport) {
    const double maxWidth = toolbarMaxWidth(viewport);
    return std::min(maxWidth,
                    toolbarScrollWidth(maxWidth) + kToolbarHandleSpace + kToolbarHorizontalPadding);
}

QPointF FloatingLayout::initialToolbarPosition(QSizeF viewport) {
    // An estimated width of 700 in a viewport 1000 wide gives x = 150 before clamping.
    const QPointF centred((viewport.width() - estimatedToolbarWidth(viewport)) / 2.0, kMargin);
    return clampToolbarPosition(centred, viewport, std::nullopt);
}

QPointF FloatingLayout::clampToolbarPosition(QPointF position, QSizeF viewport,
                                             const std::optional<QRectF>& toolbarRegion) {
    const double w = toolbarRegion ? std::min(width(*toolbarRegion), toolbarMaxWidth(viewport))
                                   : estimatedToolbarWidth(viewport);
    // Without a measured region the height counts as 0, so only the toolbar's top edge is sure to
    // stay above the bottom margin.
    const double h = toolbarRegion ? height(*toolbarRegion) : 0.0;
    const double maxX = std::max(viewport.width() - w - kMargin, kMargin);
    const double maxY = std::max(viewport.height() - h - kMargin, kMargin);
    return {clampFinite(position.x(), kMargin, maxX), clampFinite(position.y(), kMargin, maxY)};
}

FloatingPanelLayout FloatingLayout::panelLayout(QSizeF viewport, QPointF toolbarPosition,
                                                const std::optional<QRectF>& toolbarRegion) {
    const double w = viewport.width();
    const double h = viewport.height();
    FloatingPanelLayout layout;
    layout.width = std::min(std::max(w - 2.0 * kMargin, 1.0), kPanelMaxWidth);
    const double x =
        clampFinite(toolbarPosition.x(), kMargin, std::max(w - layout.width - kMargin, kMargin));

    const double storedY = std::isfinite(toolbarPosition.y()) ? toolbarPosition.y() : kMargin;
    const double top = toolbarRegion ? toolbarRegion->top() : storedY;
    const double bottom = toolbarRegion ? toolbarRegion->bottom() : storedY + kAssumedToolbarHeight;
    const double spaceBelow = h - (bottom + kPanelGap) - kMargin;
    const double spaceAbove = (top - kPanelGap) - kMargin;

    double y = 0.0;
    // Below is preferred. The panel goes above only if the space below is under the threshold and
    // there is more above: with 100 below and 80 above it still goes below.
    if (spaceBelow < kPanelHeightThreshold && spaceAbove > spaceBelow) {
        layout.height = clampFinite(
            spaceAbove, 1.0, std::min(std::max(h - 2.0 * kMargin, 1.0), kPanelHeightThreshold));
        // Puts the panel's lower edge one gap above the toolbar's top.
        y = clampFinite(top - kPanelGap - layout.height, kMargin,
                        std::max(h - kMargin - layout.height, kMargin));
    } else {
        // The top stops one pixel short of the bottom margin, so some height is left. Here the
        // panel takes all the space down to the margin, while above the toolbar the threshold caps
        // it.
        y = clampFinite(bottom + kPanelGap, kMargin, std::max(h - kMargin - 1.0, kMargin));
        layout.height = std::max(h - y - kMargin, 1.0);
    }
    layout.offset = QPointF(x, y);
    return layout;
}

QPointF FloatingLayout::recordingHudPosition(QSizeF viewport, std::span<const QRectF> blockers) {
    const double rightX = std::max(viewport.width() - kRecordingHudWidth - kMargin, kMargin);
    const double bottomY = std::max(viewport.height() - kRecordingHudHeight - kMargin, kMargin);
    const std::array<QPointF, 4> candidates = {QPointF(rightX, bottomY), QPointF(rightX, kMargin),
                                               QPointF(kMargin, bottomY),
                                               QPointF(kMargin, kMargin)};
    const auto blocked = [&](QPointF corner) {
        const double c = kRecordingHudClearance;
        return std::any_of(blockers.begin(), blockers.end(), [&](const QRectF& blocker) {
            // The display's rectangle is widened by the clearance on every side. The comparisons
            // are strict, so a blocker exactly at that distance does not block.
            return corner.x() + kRecordingHudWidth + c > blocker.left() &&
                   corner.x() - c < blocker.right() &&
                   corner.y() + kRecordingHudHeight + c > blocker.top() &&
                   corner.y() - c < blocker.bottom();
        });
    };
    for (const QPointF& candidate : candidates) {
        if (!blocked(candidate)) {
            return candidate;
        }
    }
    // With every corner blocked, the bottom right is used anyway, so there is always a position.
    return candidates.front();
}

// The editor's top left corner sits at the anchor unless its fixed size would not fit there; then
// it moves left or up.
QPointF FloatingLayout::inlineTextEditorPosition(BoardPoint anchor, QSizeF viewport) {
    return {
        clampFinite(anchor.x(), kMargin, std::max(viewport.width() - kTextEditorWidth, kMargin)),
        clampFinite(anchor.y(), kMargin,
                    std::max(viewport.height() - kTextEditorHeight - kMargin, kMargin))};
}

}  // namespace corvane
