#pragma once

#include <memory>

#include <QWidget>

#include "rendering/surface/BoardSurfaceCompositor.h"
#include "rendering/surface/BoardSurfacePainter.h"

namespace corvane {

// The live board of the board page: a view that fills the space it is given and shows the
// session, the item being drawn and the laser trail. The page hands it a new painter on every
// rebuild; the surface repaints only when `shouldRepaint` says so, and then only the area that
// changed, from a cached layer of the stored items that do not change with time. What it shows
// is pixel for pixel what painting the whole board from its items gives.
//
// It takes no pointer input of its own: presses and moves go on to the page around it.
class BoardSurface final : public QWidget {
  public:
    static constexpr const char* kObjectName = "board-surface";

    explicit BoardSurface(QWidget* parent = nullptr);

    // The current inputs; an empty, hidden-free board before the first `setPainter`.
    const BoardSurfacePainter& painter() const;
    // Takes the inputs of the page's rebuild and schedules the repaint they need, if any.
    void setPainter(BoardSurfacePainter painter);

    // Off, every repaint paints the whole board from its items (for diagnosis and comparison).
    void setLayerCacheEnabled(bool enabled);
    bool layerCacheEnabled() const { return compositor_->layerCacheEnabled(); }

    const BoardSurfaceCompositor& compositor() const { return *compositor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Brings the compositor to the widget's current size and pixel ratio.
    void followGeometry();

    std::unique_ptr<BoardSurfaceCompositor> compositor_;
};

}  // namespace corvane
