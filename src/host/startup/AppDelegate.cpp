#include "host/startup/AppDelegate.h"

#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <thread>
#include <variant>

#include "host/linux/RunningInstanceActivator.h"
#include "host/startup/SingleInstanceClaim.h"

namespace corvane::host {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

std::optional<int> AppDelegate::takeInstanceLock(const std::filesystem::path& lockPath) {
    // The host that holds the lock makes its window right after taking it, in a fraction of a
    // second; the bound is for one that never does (it runs on another display), and only delays
    // this process's end.
    const RunningHostWait wait{
        .bound = std::chrono::seconds(10),
        .interval = std::chrono::milliseconds(50),
        .now =
            [] {
                return std::chrono::duration_cast<toolkit::MonotonicTime>(
                    std::chrono::steady_clock::now().time_since_epoch());
            },
        .pause = [](std::chrono::microseconds span) { std::this_thread::sleep_for(span); },
    };
    auto claim = claimSingleInstance(
        lockPath,
        [name = QApplication::applicationName().toStdString()] {
            return activateRunningInstance(name, ::getpid());
        },
        wait);
    if (const auto* error = std::get_if<InstanceLockError>(&claim)) {
        std::fprintf(stderr, "Board instance lock unavailable: %s\n", error->description.c_str());
        return 1;
    }
    if (std::holds_alternative<RunningHost>(claim)) {
        return 0;
    }
    instanceLock_.emplace(std::move(std::get<BoardInstanceLock>(claim)));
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
