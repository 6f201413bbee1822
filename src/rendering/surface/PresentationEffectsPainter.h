#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

#include "board/BoardPoint.h"
#include "board/BoardState.h"
#include "board/PresentationEffectState.h"
#include "rendering/canvas/ArgbColor.h"
#include "time/Instant.h"

class QPainter;

namespace corvane {

// One shape the presentation effects draw, in logical pixels of the overlay.
struct PresentationEffectShape {
    enum class Kind : std::uint8_t {
        spotlightShade,  // the whole overlay except the disc of `radius` around `center`
        spotlightRim,
        clickRing,
        clickDot,
        haloFill,
        haloRing,
    };

    Kind kind = Kind::haloFill;
    BoardPoint center{0.0, 0.0};
    double radius = 0.0;
    ArgbColor color;
    // Outlines are stroked with this width; filled shapes have none.
    std::optional<double> strokeWidth{};
};

// Paints the cursor halo, the spotlight and the click highlights over the board from six inputs,
// and tells whether a new set of inputs needs a repaint. Immutable; holds no state between paints.
class PresentationEffectsPainter {
  public:
    static constexpr ArgbColor kSpotlightShadeColor{0x99000000u};
    static constexpr ArgbColor kSpotlightRimColor{0x55FFFFFFu};
    static constexpr ArgbColor kHighlightRingColor{0xFFFFD84Du};
    static constexpr ArgbColor kHighlightDotColor{0xFFFF3B30u};
    static constexpr ArgbColor kHaloColor{0xFFFFD84Du};

    // A null `state` counts as the initial state. A cursor position that is not finite counts
    // as absent for painting (it cannot be placed), but is still compared as given.
    PresentationEffectsPainter(PresentationEffectStatePtr state, Instant now,
                               InteractionMode interactionMode,
                               std::optional<BoardPoint> cursorPosition, bool cursorInside,
                               bool pressed);

    const PresentationEffectStatePtr& state() const { return state_; }
    Instant now() const { return now_; }
    InteractionMode interactionMode() const { return interactionMode_; }
    const std::optional<BoardPoint>& cursorPosition() const { return cursorPosition_; }
    bool cursorInside() const { return cursorInside_; }
    bool pressed() const { return pressed_; }

    // What `paint` draws, in drawing order: spotlight shade and rim, then the live click
    // highlights oldest first (ring, dot), then the halo (fill, ring).
    std::vector<PresentationEffectShape> shapes() const;

    // Draws `shapes()` on an overlay of `size` logical pixels, anti-aliased, source-over.
    void paint(QPainter& painter, QSizeF size) const;

    // True when the old painter's state is another object, its time another time, its mode
    // another mode, its cursor position unequal (two absent positions are equal), or its
    // inside or pressed flag different.
    bool shouldRepaint(const PresentationEffectsPainter& old) const;

    // The area of an overlay of `size` that `paint` may touch, including anti-aliasing: the
    // whole overlay while the spotlight shade shows; empty when nothing is drawn.
    QRectF paintedBounds(QSizeF size) const;

    // An opaque base colour with its alpha replaced by round(255 × opacity), the opacity clamped
    // to 0..1 (not a number counts as 0) and rounded half away from zero.
    static ArgbColor colorAtOpacity(ArgbColor base, double opacity);

  private:
    bool cursorShown() const;

    PresentationEffectStatePtr state_;
    Instant now_;
    InteractionMode interactionMode_;
    std::optional<BoardPoint> cursorPosition_;
    bool cursorInside_;
    bool pressed_;
};

}  // namespace corvane
