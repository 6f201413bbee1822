/*
 * Turns Qt's mouse, tablet and touch events into one set of pointer calls on the handlers: down,
 * move, up and cancel for contacts, hover and exit for the mouse. `held_` maps each pointer that
 * is down to its latest event and decides what gets through: a second press of a held pointer is
 * dropped, as are the release of one not held and its moves, except that the mouse then hovers. A
 * contact leaves `held_` before its up or cancel is reported, so it ends once. Painting is left to
 * a child surface that fills the layer.
 */
#include "ui/BoardInputLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>

#include "rendering/surface/BoardSurface.h"

namespace corvane {

namespace {

InputDeviceKind deviceKindOf(const QPointingDevice* device) {
    // Without a device, and for pointer types not listed below, the input counts as a mouse. Both
    // ends of a pen count as a pen.
    if (device == nullptr) {
        return InputDeviceKind::mouse;
    }
    switch (device->pointerType()) {
        case QPointingDevice::PointerType::Pen:
        case QPointingDevice::PointerType::Eraser:
            return InputDeviceKind::pen;
        case QPointingDevice::PointerType::Finger:
            return InputDeviceKind::touch;
        default:
            return InputDeviceKind::mouse;
    }
}

BoardPointerEvent mouseEventAt(QPointF position) {
    return {.pointerId = BoardPointerEvent::kMousePointer,
            .position = position,
            .deviceKind = InputDeviceKind::mouse};
}

}  // namespace

// The surface is created as a child of the layer, so Qt deletes it together with the layer.
BoardInputLayer::BoardInputLayer(BoardInputHandlers handlers, QWidget* parent)
    : QWidget(parent), handlers_(std::move(handlers)), surface_(new BoardSurface(this)) {
    setObjectName(QString::fromLatin1(kObjectName));
    // Without tracking, Qt sends mouse moves only while a button is down, and the pointer would
    // not hover from place to place.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    // Pen moves matter only while the tip is down; `tabletEvent` would drop the others anyway.
    setAttribute(Qt::WA_TabletTracking, false);
    setFocusPolicy(Qt::NoFocus);
    // The surface only paints; its events come here.
    surface_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void BoardInputLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the surface, so its size has to follow the layer's here.
    surface_->setGeometry(rect());
}

void BoardInputLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Mouse events that Qt synthesizes would repeat a contact already handled as touch. A second
    // button pressed during a stroke finds the mouse held and starts nothing new.
    if (event->source() == Qt::MouseEventSynthesizedByQt ||
        held_.contains(BoardPointerEvent::kMousePointer)) {
        return;
    }
    const BoardPointerEvent pointer = mouseEventAt(event->position());
    held_.insert_or_assign(pointer.pointerId, pointer);
    handlers_.down(pointer);
}

void BoardInputLayer::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (event->source() == Qt::MouseEventSynthesizedByQt) {
        return;
    }
    const BoardPointerEvent pointer = mouseEventAt(event->position());
    if (held_.contains(pointer.pointerId)) {
        // The latest position is kept so that a later cancel can report where the pointer last
        // was.
        held_.insert_or_assign(pointer.pointerId, pointer);
        handlers_.move(pointer);
    } else {
        handlers_.hover(pointer);
    }
}

void BoardInputLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // `buttons()` holds those still down after this release: with left and right pressed, letting
    // go of the left one does not end the stroke, letting go of the right one then does. The erase
    // comes last so that it runs only at that point; it answers 0 if the press was already
    // cancelled, and then no up follows.
    if (event->source() == Qt::MouseEventSynthesizedByQt || event->buttons() != Qt::NoButton ||
        held_.erase(BoardPointerEvent::kMousePointer) == 0) {
        return;
    }
    handlers_.up(mouseEventAt(event->position()));
}

void BoardInputLayer::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // A touch contact also brings the platform's pointer in with it; only a mouse hovers.
    const bool touching = std::any_of(held_.begin(), held_.end(), [](const auto& entry) {
        return entry.second.deviceKind == InputDeviceKind::touch;
    });
    if (!touching && deviceKindOf(event->pointingDevice()) == InputDeviceKind::mouse) {
        handlers_.hover(mouseEventAt(event->position()));
    }
}

void BoardInputLayer::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // `held_` is left alone, so a pointer that is still down can go on moving and report its up
    // later.
    handlers_.exit();
}

void BoardInputLayer::tabletEvent(QTabletEvent* event) {
    // Taken whole, so Qt does not send the same stroke again as mouse events.
    event->accept();
    const BoardPointerEvent pointer{.pointerId = BoardPointerEvent::kPenPointer,
                                    .position = event->position(),
                                    .deviceKind = deviceKindOf(event->pointingDevice()),
                                    .pressure = event->pressure()};
    // Read before the switch changes `held_`. If the layer was hidden in the middle of a stroke,
    // the rest of that stroke is dropped until the next press.
    const bool held = held_.contains(pointer.pointerId);
    switch (event->type()) {
        case QEvent::TabletPress:
            if (!held) {
                held_.insert_or_assign(pointer.pointerId, pointer);
                handlers_.down(pointer);
            }
            return;
        case QEvent::TabletMove:
            if (held) {
                held_.insert_or_assign(pointer.pointerId, pointer);
                handlers_.move(pointer);
            }
            return;
        case QEvent::TabletRelease:
            if (held) {
                held_.erase(pointer.pointerId);
                handlers_.up(pointer);
            }
            return;
        default:
            return;
    }
}

bool BoardInputLayer::event(QEvent* event) {
    switch (event->type()) {
        // QWidget has no separate handler for touch, so it is caught here. The begin event must be
        // accepted, or Qt would not send the updates and the end that follow it.
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            handleTouch(static_cast<QTouchEvent&>(*event));
            return true;
        case QEvent::TouchCancel:
            event->accept();
            for (auto it = held_.begin(); it != held_.end();) {
                if (it->second.deviceKind == InputDeviceKind::touch) {
                    // Copied before the erase destroys the entry; the cancel reports the contact's
                    // last known position. A mouse or pen that is down stays held, as only touch
                    // contacts are cancelled here.
                    const BoardPointerEvent pointer = it->second;
                    it = held_.erase(it);
                    handlers_.cancel(pointer);
                } else {
                    ++it;
                }
            }
            return true;
        case QEvent::TabletLeaveProximity:
            if (const auto pen = held_.find(BoardPointerEvent::kPenPointer); pen != held_.end()) {
                const BoardPointerEvent pointer = pen->second;
                held_.erase(pen);
                handlers_.cancel(pointer);
            }
            return QWidget::event(event);
        default:
            return QWidget::event(event);
    }
}

void BoardInputLayer::handleTouch(QTouchEvent& event) {
    event.accept();
    for (const QEventPoint& point : event.points()) {
        const BoardPointerEvent pointer{
            .pointerId = BoardPointerEvent::kFirstTouchPointer + point.id(),
            .position = point.position(),
            .deviceKind = InputDeviceKind::touch};
        const bool held = held_.contains(pointer.pointerId);
        switch (point.state()) {
            case QEventPoint::State::Pressed:
                if (!held) {
                    held_.insert_or_assign(pointer.pointerId, pointer);
                    handlers_.down(pointer);
                }
                break;
            case QEventPoint::State::Updated:
                if (held) {
                    held_.insert_or_assign(pointer.pointerId, pointer);
                    handlers_.move(pointer);
                }
                break;
            case QEventPoint::State::Released:
                if (held) {
                    held_.erase(pointer.pointerId);
                    handlers_.up(pointer);
                }
                break;
            // A finger that rests while another one moves is listed too, as stationary, and has
            // nothing to report.
            default:
                break;
        }
    }
}

void BoardInputLayer::hideEvent(QHideEvent* event) {
    // A hidden widget cannot count on getting the releases, so contacts still down are ended here,
    // or they would stay held and block the next press.
    cancelHeldPointers();
    QWidget::hideEvent(event);
}

void BoardInputLayer::cancelHeldPointers() {
    // Works on a copy and empties `held_` before the first call. A handler may then cause changes
    // to the map without disturbing this loop, and a nested call finds nothing left to cancel
    // twice.
    std::vector<BoardPointerEvent> held;
    for (const auto& [id, pointer] : held_) {
        held.push_back(pointer);
    }
    held_.clear();
    for (const BoardPointerEvent& pointer : held) {
        handlers_.cancel(pointer);
    }
}

}  // namespace corvane
