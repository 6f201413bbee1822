#include "rendering/BoardImagePainter.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include "rendering/BoardPaintBounds.h"
#include "rendering/QtBoardCanvas.h"

namespace corvane {

namespace {

// The painted bounds of a frame's commands, worked out once for all its bands.
struct FrameBounds {
    std::vector<std::optional<CanvasRect>> items;
    std::vector<std::optional<CanvasRect>> currentItems;
    std::vector<std::optional<CanvasRect>> effects;
};

template <class Command>
std::vector<std::optional<CanvasRect>> boundsOf(const std::vector<Command>& commands) {
    std::vector<std::optional<CanvasRect>> bounds;
    bounds.reserve(commands.size());
    for (const Command& command : commands) {
        bounds.push_back(BoardPaintBounds::of(command));
    }
    return bounds;
}

// The commands, in order, that can reach `visible`.
template <class Command>
std::vector<Command> reaching(const std::vector<Command>& commands,
                              const std::vector<std::optional<CanvasRect>>& bounds,
                              const CanvasRect& visible) {
    std::vector<Command> shown;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!bounds[i] || BoardPaintBounds::intersects(*bounds[i], visible)) {
            shown.push_back(commands[i]);
        }
    }
    return shown;
}

void paintBand(uchar* bits, int width, int top, int rows, qsizetype bytesPerLine,
               QImage::Format format, double scale, const BoardRenderFrame& frame,
               const FrameBounds& bounds, const CustomPainterBoardRenderer& renderer) {
    // A view of the band's rows: its own device, so bands can be painted side by side.
    QImage band(bits + static_cast<qsizetype>(top) * bytesPerLine, width, rows, bytesPerLine,
                format);
    QPainter painter(&band);
    painter.translate(0.0, -top);
    QtBoardCanvas canvas(painter);
    if (scale != 1.0) {
        canvas.scale(scale, scale);
    }
    // The commands that cannot reach the band are left out here, from the bounds worked out once,
    // rather than by the renderer band by band.
    const CanvasRect visible{0.0, top / scale, width / scale, (top + rows) / scale};
    renderer.paintFrame(
        canvas,
        BoardRenderFrame(frame.background(), reaching(frame.itemCommands(), bounds.items, visible),
                         reaching(frame.currentItemCommands(), bounds.currentItems, visible),
                         reaching(frame.effectCommands(), bounds.effects, visible)));
}

}  // namespace

void BoardImagePainter::paint(QImage& image, double scale, const BoardRenderFrame& frame,
                              const CustomPainterBoardRenderer& renderer) {
    if (image.isNull() || !(scale > 0.0)) {
        return;
    }
    uchar* bits = image.bits();
    const int width = image.width();
    const int height = image.height();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const QImage::Format format = image.format();
    const int bands = (height + kBandRows - 1) / kBandRows;
    const FrameBounds bounds{boundsOf(frame.itemCommands()), boundsOf(frame.currentItemCommands()),
                             boundsOf(frame.effectCommands())};

    // Bands are handed out one by one, to pool threads that are free right now and to this
    // thread; nobody waits for a thread that is busy elsewhere.
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int band = next++; band < bands; band = next++) {
            const int top = band * kBandRows;
            paintBand(bits, width, top, std::min(kBandRows, height - top), bytesPerLine, format,
                      scale, frame, bounds, renderer);
        }
    };
    QSemaphore finished;
    int helpers = 0;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::min(bands - 1, std::max(pool->maxThreadCount() - 1, 0));
    for (int i = 0; i < wanted; ++i) {
        if (!pool->tryStart([&] {
                work();
                finished.release();
            })) {
            break;
        }
        ++helpers;
    }
    work();
    finished.acquire(helpers);
}

}  // namespace corvane
