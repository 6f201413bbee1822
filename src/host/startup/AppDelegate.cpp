#include "host/startup/AppDelegate.h"

#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <variant>

#include "host/linux/RunningInstanceActivator.h"

namespace corvane::host {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

std::optional<int> AppDelegate::takeInstanceLock(const std::filesystem::path& lockPath) {
    auto opened = BoardInstanceLock::open(lockPath);
    if (const auto* error = std::get_if<InstanceLockError>(&opened)) {
        std::fprintf(stderr, "Board instance lock unavailable: %s\n", error->description.c_str());
        return 1;
    }
    auto& lock = std::get<BoardInstanceLock>(opened);
    if (!lock.acquired()) {
        activateRunningInstance(QApplication::applicationName().toStdString(), ::getpid());
        return 0;
    }
    instanceLock_.emplace(std::move(lock));
    return std::nullopt;
}

void AppDelegate::applicationDidFinishLaunching(toolkit::Executor& executor) {
    // Drawn once for its three applications, two of them on the way to the first window.
    const auto apply = [watch = life_.watch(), icon = applicationIcon()] {
        if (watch.get() != nullptr) {
            QApplication::setWindowIcon(icon);
        }
    };
    apply();
    executor.post(apply);
    executor.postDelayed(std::chrono::milliseconds(500), apply);
}

QIcon AppDelegate::applicationIcon() {
    QIcon icon;
    // Up to 128 pixels: a window manager scales that up where it shows icons larger. A 256-pixel
    // size made the icon property four times as large, and the window manager's reading of it
    // as the window maps held the overlay's first appearance back by about 50 ms.
    for (const int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        // A dark board with one blue stroke across it and its red pointer dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x16, 0x1A, 0x26));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        QPainterPath stroke(QPointF(14, 44));
        stroke.cubicTo(QPointF(22, 18), QPointF(34, 52), QPointF(50, 20));
        painter.setPen(QPen(QColor(0x5B, 0x8C, 0xFF), 6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x5B, 0x5B));
        painter.drawEllipse(QPointF(50, 20), 5, 5);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace corvane::host
