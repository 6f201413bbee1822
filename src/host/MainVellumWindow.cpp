#include "host/MainVellumWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

MainVellumWindow::MainVellumWindow() : contentView_(new QWidget(this)) {
    // Flags are set before the native window exists: changing them later hides the window.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Corvane Board"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentView_);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
}

}  // namespace corvane
