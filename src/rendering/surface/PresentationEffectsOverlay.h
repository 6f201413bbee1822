#pragma once

#include <QWidget>

#include "rendering/surface/PresentationEffectsPainter.h"

namespace corvane {

// The view that shows the presentation effects above the board. It takes no input at all:
// pointer, tablet and touch events pass through it to the board underneath, and it never takes
// focus. The board page hands it a new painter whenever the effect state, the clock, the mode or
// the cursor changes; it repaints only when `shouldRepaint` says so, and then only the area the
// old and the new effects cover.
class PresentationEffectsOverlay final : public QWidget {
  public:
    static constexpr const char* kObjectName = "presentation-effects-paint";

    explicit PresentationEffectsOverlay(QWidget* parent = nullptr);

    const PresentationEffectsPainter& painter() const { return painter_; }
    // Takes the new inputs and schedules the repaint they need, if any.
    void setPainter(PresentationEffectsPainter painter);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PresentationEffectsPainter painter_;
};

}  // namespace corvane
