#include "host/linux/OverlayPanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane::host {

OverlayPanel::OverlayPanel() : contentView_(new QWidget(this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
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

void OverlayPanel::paintEvent(QPaintEvent* /*event*/) {
    if (opaque_) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
}

}  // namespace corvane::host
