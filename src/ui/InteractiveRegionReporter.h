#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QRectF>

#include "ui/FrameScheduler.h"

class QWidget;
class QMenu;

namespace corvane {

// The area a view covers in its overlay window, as the host needs it for click-through: left,
// top, right and bottom in logical pixels from the window's top-left corner. None while the view
// is hidden or empty.
std::optional<QRectF> windowRegionOf(const QWidget& view);

// Measures a floating view after each frame in which it may have changed (shown, hidden, moved,
// resized, laid out anew) and reports its window region whenever that differs from the last one
// reported. One report at most is outstanding at a time. Owned by the view it watches.
class InteractiveRegionReporter final : public QObject {
  public:
    using Callback = std::function<void(std::optional<QRectF>)>;

    InteractiveRegionReporter(QWidget& view, FrameScheduler& frames, Callback callback);

    // Measures after the next frame.
    void scheduleReport();
    // Forgets what was reported, so the next measurement is reported whatever it is.
    void reset();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void report();

    QWidget& view_;
    FrameScheduler& frames_;
    Callback callback_;
    bool scheduled_ = false;
    bool reported_ = false;
    std::optional<QRectF> last_;
};

// The same for an open popup menu: while the menu shows, its area in the coordinates of the
// overlay window that opened it (a popup is a window of its own). Reports nothing for a hidden
// menu. Owned by the menu.
class PopupMenuRegionReporter final : public QObject {
  public:
    using Callback = std::function<void(QRectF)>;

    PopupMenuRegionReporter(QMenu& menu, const QWidget& opener, FrameScheduler& frames,
                            Callback callback);

    void scheduleReport();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void report();

    QMenu& menu_;
    const QWidget& opener_;
    FrameScheduler& frames_;
    Callback callback_;
    bool scheduled_ = false;
    std::optional<QRectF> last_;
};

}  // namespace corvane
