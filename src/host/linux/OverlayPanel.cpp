#include "host/linux/OverlayPanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "host/linux/X11Display.h"

namespace corvane::host {

OverlayPanel::OverlayPanel() : contentView_(new QWidget(this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The toolkit shows tooltips only in the active window, and this one is active only while the
    // presenter types into it: the controls name themselves on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QStringLiteral("Corvane Board"));
    contentView_->setObjectName(QStringLiteral("corvaneContentView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentView_);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
}

void OverlayPanel::setOpaque(bool opaque) {
    if (opaque_ != opaque) {
        opaque_ = opaque;
        update();
    }
}

bool OverlayPanel::canBeClear() {
    // The window keeps the visual it was made with: asked once.
    if (!canBeClear_) {
        x11::Display* display = x11::display();
        canBeClear_ = display == nullptr || x11::windowDepth(display, winId()) == 32;
    }
    return *canBeClear_;
}

void OverlayPanel::paintEvent(QPaintEvent* /*event*/) {
    if (opaque_) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    } else if (!canBeClear()) {
        // Without a visual that has alpha (a 16-bit server, or one without the compositing
        // extension) the toolkit does not clear what was painted before, and every cursor or
        // effect would leave a trail: the board lies over black instead.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }
}

}  // namespace corvane::host
