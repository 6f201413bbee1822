/*
 * Watches a view or a popup menu through Qt event filters and reports its rectangle in window
 * coordinates when that changes. An event only books a measurement, which runs as a post-frame
 * callback, so several events before it end in one look at the final geometry. Both reporters
 * clear their scheduled flag before measuring, which lets a callback book the next one.
 */
#include "ui/InteractiveRegionReporter.h"

#include <utility>

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace corvane {

namespace {

bool changesGeometry(QEvent::Type type) {
    switch (type) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        // A new parent can put the view in another place or window, and the region is relative to
        // the window.
        case QEvent::ParentChange:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<QRectF> windowRegionOf(const QWidget& view) {
    if (!view.isVisible() || view.width() <= 0 || view.height() <= 0) {
        return std::nullopt;
    }
    const QPoint topLeft = view.mapTo(view.window(), QPoint(0, 0));
    // Built from the size, not from integer corners: a view at (20, 12) sized 100 by 40 ends at
    // 120 and 52, where QRect would name 119 and 51.
    return QRectF(QPointF(topLeft), QSizeF(view.size()));
}

InteractiveRegionReporter::InteractiveRegionReporter(QWidget& view, FrameScheduler& frames,
                                                     Callback callback)
    : QObject(&view), view_(view), frames_(frames), callback_(std::move(callback)) {
    view_.installEventFilter(this);
    // A view that is already shown and laid out may send no event, so the first measurement is
    // asked for here.
    scheduleReport();
}

void InteractiveRegionReporter::scheduleReport() {
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    // The queued callback can outlive the reporter, which dies with its view; the pointer is then
    // null.
    frames_.addPostFrameCallback([self = QPointer<InteractiveRegionReporter>(this)] {
        if (self) {
            self->scheduled_ = false;
            self->report();
        }
    });
}

void InteractiveRegionReporter::reset() {
    reported_ = false;
    last_.reset();
    scheduleReport();
}

bool InteractiveRegionReporter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && changesGeometry(event->type())) {
        scheduleReport();
    }
    return false;
}

void InteractiveRegionReporter::report() {
    std::optional<QRectF> region = windowRegionOf(view_);
    // The flag tells "nothing reported yet" from "reported as absent"; without it a view hidden
    // from the start would never be reported.
    if (reported_ && region == last_) {
        return;
    }
    reported_ = true;
    last_ = region;
    callback_(std::move(region));
}

PopupMenuRegionReporter::PopupMenuRegionReporter(QMenu& menu, const QWidget& opener,
                                                 FrameScheduler& frames, Callback callback)
    : QObject(&menu),
      menu_(menu),
      opener_(opener),
      frames_(frames),
      callback_(std::move(callback)) {
    menu_.installEventFilter(this);
}

void PopupMenuRegionReporter::scheduleReport() {
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    frames_.addPostFrameCallback([self = QPointer<PopupMenuRegionReporter>(this)] {
        if (self) {
            self->scheduled_ = false;
            self->report();
        }
    });
}

bool PopupMenuRegionReporter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &menu_) {
        if (event->type() == QEvent::Hide) {
            // Forgotten on hiding, so a menu reopened in the same place is reported again.
            last_.reset();
        } else if (changesGeometry(event->type())) {
            scheduleReport();
        }
    }
    return false;
}

void PopupMenuRegionReporter::report() {
    // The menu may have closed between the event and this measurement.
    if (!menu_.isVisible() || menu_.width() <= 0 || menu_.height() <= 0) {
        return;
    }
    // The popup's geometry is global; regions are relative to the overlay window.
    const QPoint windowOrigin = opener_.window()->mapToGlobal(QPoint(0, 0));
    // A menu at global (500, 300) over a window whose origin is (480, 250) is reported at (20,
    // 50).
    const QRectF region(QPointF(menu_.geometry().topLeft() - windowOrigin), QSizeF(menu_.size()));
    if (last_ == region) {
        return;
    }
    last_ = region;
    callback_(region);
}

}  // namespace corvane
