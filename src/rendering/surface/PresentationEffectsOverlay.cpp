/*
 * Keeps the current effects painter and turns a change of painter into the smallest update of the
 * widget.
 */
#include "rendering/surface/PresentationEffectsOverlay.h"

#include <utility>

#include <QPaintEvent>
#include <QPainter>

namespace corvane {

PresentationEffectsOverlay::PresentationEffectsOverlay(QWidget* parent)
    : QWidget(parent),
      painter_(PresentationEffectState::initial(), Instant{}, InteractionMode::idle, std::nullopt,
               false, false) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PresentationEffectsOverlay::setPainter(PresentationEffectsPainter painter) {
    const bool repaint = painter.shouldRepaint(painter_);
    const QSizeF area = size();
    // Must be read before the old painter is replaced, or the area it covered would keep stale
    // pixels.
    const QRectF oldBounds = painter_.paintedBounds(area);
    painter_ = std::move(painter);
    // The new painter is kept even when nothing needs repainting.
    if (!repaint) {
        return;
    }
    // toAlignedRect() rounds outwards: edges at 10.2 and 20.5 become 10 and 21, so no partly
    // covered pixel is missed.
    const QRect damaged = oldBounds.united(painter_.paintedBounds(area)).toAlignedRect();
    if (!damaged.isEmpty()) {
        update(damaged);
    }
}

void PresentationEffectsOverlay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter_.paint(painter, QSizeF(size()));
}

}  // namespace corvane
