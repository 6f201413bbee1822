/*
 * Passes each new painter, size or pixel ratio to the compositor through `advance`, then lets the
 * compositor draw in `paintEvent`. A new painter repaints just the damage `advance` returns; a
 * cache switch or geometry change repaints the whole widget. The compositor also holds the current
 * painter, so no second copy has to be kept in step.
 */
#include "rendering/surface/BoardSurface.h"

#include <memory>
#include <utility>

#include <QPaintEvent>
#include <QPainter>

namespace corvane {

namespace {

BoardSurfacePainter emptyBoard() {
    return BoardSurfacePainter({.session = BoardSession::newBoard()});
}

}  // namespace

BoardSurface::BoardSurface(QWidget* parent)
    : QWidget(parent), compositor_(std::make_unique<BoardSurfaceCompositor>(true)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // `painter()` dereferences what the compositor holds, so an empty board goes in before anyone
    // can ask.
    compositor_->advance(emptyBoard(), size(), devicePixelRatioF());
}

const BoardSurfacePainter& BoardSurface::painter() const {
    return *compositor_->painter();
}

void BoardSurface::setPainter(BoardSurfacePainter painter) {
    const QRegion damage = compositor_->advance(std::move(painter), size(), devicePixelRatioF());
    if (!damage.isEmpty()) {
        update(damage);
    }
}

void BoardSurface::setLayerCacheEnabled(bool enabled) {
    if (enabled == compositor_->layerCacheEnabled()) {
        return;
    }
    // A copy, since `painter()` refers into the compositor that the next assignment destroys.
    BoardSurfacePainter current = painter();
    compositor_ = std::make_unique<BoardSurfaceCompositor>(enabled);
    compositor_->advance(std::move(current), size(), devicePixelRatioF());
    update();
}

// Cheap when nothing changed, so every paint can call it first.
void BoardSurface::followGeometry() {
    if (compositor_->size() != size() || compositor_->devicePixelRatio() != devicePixelRatioF()) {
        compositor_->advance(painter(), size(), devicePixelRatioF());
        update();
    }
}

void BoardSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    followGeometry();
}

void BoardSurface::paintEvent(QPaintEvent* /*event*/) {
    // The pixel ratio changes without a resize when the window moves to another screen.
    followGeometry();
    QPainter painter(this);
    compositor_->paint(painter);
}

}  // namespace corvane
