/*
 * Turns the effect state, the time, the mode and the cursor into a list of circles and draws them
 * over the board. shapes() is the one place that decides what shows: paint() draws its list and
 * paintedBounds() measures it, so a new effect added there reaches both. A new kind that covers
 * more than its circle, as the spotlight shade does, also needs its own case in both. The list is
 * rebuilt on each call, as nothing is cached.
 */
#include "rendering/surface/PresentationEffectsPainter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace corvane {

namespace {

constexpr double kSpotlightRadius = 96.0;
constexpr double kSpotlightPressedRadius = 118.0;
constexpr double kSpotlightRimWidth = 2.0;
constexpr double kHighlightRingWidth = 4.0;
constexpr double kHighlightDotRadius = 4.0;
constexpr double kHaloRadius = 24.0;
constexpr double kHaloPressedRadius = 30.0;
constexpr double kHaloStrength = 0.54;
constexpr double kHaloPressedStrength = 0.78;
// The fill takes this share of the ring's strength: 0.46 × 0.54 = 0.2484, alpha 63, at rest, and
// 0.46 × 0.78 = 0.3588, alpha 91, when pressed.
constexpr double kHaloFillShare = 0.46;
constexpr double kHaloRingWidth = 3.0;
constexpr double kHaloPressedRingWidth = 4.0;

// Anti-aliasing reaches at most one device pixel beyond a shape's geometry; two leave room for
// device pixel ratios below one.
constexpr double kEffectsAntiAliasMargin = 2.0;

QColor toQColor(ArgbColor color) {
    // fromRgba() keeps the alpha byte; the QColor constructor that takes a QRgb would make the
    // colour opaque.
    return QColor::fromRgba(color.value());
}

bool equalPositions(const std::optional<BoardPoint>& a, const std::optional<BoardPoint>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // A NaN coordinate is unequal even to itself, so two painters with such a position always ask
    // for a repaint.
    return !a.has_value() || (a->x() == b->x() && a->y() == b->y());
}

// A stroke is centred on the circle's edge, so only half its width reaches outwards. The resting
// halo ring reaches 24 + 1.5 + 2 = 27.5 from its centre, which gives a square of side 55.
QRectF shapeBounds(const PresentationEffectShape& shape) {
    const double reach =
        shape.radius + (shape.strokeWidth.value_or(0.0) / 2.0) + kEffectsAntiAliasMargin;
    return QRectF(shape.center.x() - reach, shape.center.y() - reach, 2.0 * reach, 2.0 * reach);
}

}  // namespace

PresentationEffectsPainter::PresentationEffectsPainter(PresentationEffectStatePtr state,
                                                       Instant now, InteractionMode interactionMode,
                                                       std::optional<BoardPoint> cursorPosition,
                                                       bool cursorInside, bool pressed)
    : state_(state != nullptr ? std::move(state) : PresentationEffectState::initial()),
      now_(now),
      interactionMode_(interactionMode),
      cursorPosition_(cursorPosition),
      cursorInside_(cursorInside),
      pressed_(pressed) {}

ArgbColor PresentationEffectsPainter::colorAtOpacity(ArgbColor base, double opacity) {
    // NaN has to be caught first: std::clamp would pass it through, and casting it to an integer
    // is undefined.
    const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    // round() rounds half away from zero; the value lies in 0..255, so the cast is exact.
    const auto alpha = static_cast<std::uint8_t>(std::round(255.0 * clamped));
    return base.withAlpha(alpha);
}

// Guards every use of `*cursorPosition_` in shapes(); the presence test comes before the
// coordinates are read.
bool PresentationEffectsPainter::cursorShown() const {
    return cursorInside_ && cursorPosition_.has_value() && std::isfinite(cursorPosition_->x()) &&
           std::isfinite(cursorPosition_->y());
}

std::vector<PresentationEffectShape> PresentationEffectsPainter::shapes() const {
    using Kind = PresentationEffectShape::Kind;
    std::vector<PresentationEffectShape> out;
    const PresentationEffectSettings& settings = state_->settings();

    if (cursorShown() && settings.showSpotlight(interactionMode_)) {
        // Shade and rim share one radius, so the rim's stroke straddles the edge of the hole.
        const double radius = pressed_ ? kSpotlightPressedRadius : kSpotlightRadius;
        out.push_back({Kind::spotlightShade, *cursorPosition_, radius, kSpotlightShadeColor, {}});
        out.push_back(
            {Kind::spotlightRim, *cursorPosition_, radius, kSpotlightRimColor, kSpotlightRimWidth});
    }

    for (const PresentationClickHighlight& highlight : state_->clickHighlights()) {
        // Expiry is judged against the painter's own time, so a highlight disappears only once a
        // painter with a later time is set.
        if (highlight.isExpiredAt(now_) || !std::isfinite(highlight.point().x()) ||
            !std::isfinite(highlight.point().y())) {
            continue;
        }
        // Ring and dot fade together, but only the ring's radius changes with time. At a fade of
        // 0.5 both get alpha 128, from 127.5 rounded up.
        const double fade = highlight.opacityAt(now_);
        out.push_back({Kind::clickRing, highlight.point(), highlight.radiusAt(now_),
                       colorAtOpacity(kHighlightRingColor, fade), kHighlightRingWidth});
        out.push_back({Kind::clickDot,
                       highlight.point(),
                       kHighlightDotRadius,
                       colorAtOpacity(kHighlightDotColor, fade),
                       {}});
    }

    if (cursorShown() && settings.showCursorHalo(interactionMode_)) {
        const double radius = pressed_ ? kHaloPressedRadius : kHaloRadius;
        const double strength = pressed_ ? kHaloPressedStrength : kHaloStrength;
        out.push_back({Kind::haloFill,
                       *cursorPosition_,
                       radius,
                       colorAtOpacity(kHaloColor, kHaloFillShare * strength),
                       {}});
        out.push_back({Kind::haloRing, *cursorPosition_, radius,
                       colorAtOpacity(kHaloColor, strength),
                       pressed_ ? kHaloPressedRingWidth : kHaloRingWidth});
    }
    return out;
}

void PresentationEffectsPainter::paint(QPainter& painter, QSizeF size) const {
    const std::vector<PresentationEffectShape> drawn = shapes();
    if (drawn.empty()) {
        return;
    }
    // Gives the caller its pen, brush, hint and composition mode back after the loop.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF overlay(QPointF(0.0, 0.0), size);
    for (const PresentationEffectShape& shape : drawn) {
        const QPointF center(shape.center.x(), shape.center.y());
        if (shape.kind == PresentationEffectShape::Kind::spotlightShade) {
            // The overlay minus the disc: with the even-odd rule the disc is a hole wherever it
            // lies inside the rectangle, and what it covers outside the rectangle is clipped.
            QPainterPath shade;
            shade.setFillRule(Qt::OddEvenFill);
            shade.addRect(overlay);
            shade.addEllipse(center, shape.radius, shape.radius);
            painter.save();
            // Intersecting keeps any clip the caller has already set, such as the region of a
            // paint event; the inner save and restore stop this clip from cutting the shapes that
            // follow.
            painter.setClipRect(overlay, Qt::IntersectClip);
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(shape.color));
            painter.drawPath(shade);
            painter.restore();
            continue;
        }
        // Both the pen and the brush are set in each branch, since the previous shape may have
        // left either one active.
        if (shape.strokeWidth.has_value()) {
            painter.setPen(QPen(toQColor(shape.color), *shape.strokeWidth, Qt::SolidLine,
                                Qt::FlatCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(shape.color));
        }
        painter.drawEllipse(center, shape.radius, shape.radius);
    }
    painter.restore();
}

bool PresentationEffectsPainter::shouldRepaint(const PresentationEffectsPainter& old) const {
    // The state is compared by pointer, so a changed state has to arrive as a new object to be
    // noticed.
    return old.state_ != state_ || old.now_ != now_ || old.interactionMode_ != interactionMode_ ||
           !equalPositions(old.cursorPosition_, cursorPosition_) ||
           old.cursorInside_ != cursorInside_ || old.pressed_ != pressed_;
}

QRectF PresentationEffectsPainter::paintedBounds(QSizeF size) const {
    // Starts as a null rectangle, which united() ignores, so the first shape does not pull the
    // area towards the origin.
    QRectF bounds;
    for (const PresentationEffectShape& shape : shapes()) {
        if (shape.kind == PresentationEffectShape::Kind::spotlightShade) {
            // The shade already covers the whole overlay, so the remaining shapes cannot add to
            // what is visible.
            return QRectF(QPointF(0.0, 0.0), size);
        }
        bounds = bounds.united(shapeBounds(shape));
    }
    return bounds;
}

}  // namespace corvane
