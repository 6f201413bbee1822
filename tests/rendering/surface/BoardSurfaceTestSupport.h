#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/ItemList.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfacePainter.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

// Builders of boards for the surface tests: only what a test cares about is named.
namespace corvane::surface_testing {

inline Instant atMillis(std::int64_t millis) {
    return instantFromEpochMicros(1'700'000'000'000'000 + millis * 1000);
}

inline std::shared_ptr<const ToolStyle> styleOf(BrushKind kind, double thickness,
                                                std::int64_t argb = 0xCC2060E0,
                                                ToolStyle::Fields fields = {}) {
    fields.brushKind = kind;
    fields.thickness = thickness;
    fields.argbColor = argb;
    return ToolStyle::create(std::move(fields));
}

inline InkInputSample sampleAt(double x, double y, std::int64_t millis, double pressure = 1.0,
                               bool pressureAvailable = false) {
    return InkInputSample(1, x, y, atMillis(millis), pressure, pressureAvailable,
                          pressureAvailable ? InputDeviceKind::pen : InputDeviceKind::mouse);
}

// A figure of eight around (cx, cy) that crosses itself, one sample every 8 ms from `startMillis`.
inline std::vector<InkInputSample> figureEight(double cx, double cy, double radius, int count,
                                               std::int64_t startMillis = 0,
                                               bool withPressure = false) {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * std::numbers::pi * i / count;
        const double pressure = 0.3 + 0.6 * std::abs(std::sin(1.7 * t));
        samples.push_back(sampleAt(cx + radius * std::sin(t),
                                   cy + radius * std::sin(t) * std::cos(t), startMillis + 8 * i,
                                   pressure, withPressure));
    }
    return samples;
}

inline std::vector<InkInputSample> lineOfSamples(double x0, double y0, double x1, double y1,
                                                 int count, std::int64_t startMillis = 0) {
    std::vector<InkInputSample> samples;
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        samples.push_back(sampleAt(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, startMillis + 10 * i));
    }
    return samples;
}

inline std::shared_ptr<const StrokeItem> strokeOf(std::vector<InkInputSample> samples,
                                                  std::shared_ptr<const ToolStyle> style,
                                                  ToolKind tool = ToolKind::pen,
                                                  std::string id = "stroke") {
    return std::make_shared<const StrokeItem>(std::move(id), atMillis(0), tool, std::move(style),
                                              1.0, std::move(samples));
}

inline std::shared_ptr<const ShapeItem> shapeOf(ShapeKind kind, BoardPoint start, BoardPoint end,
                                                double thickness = 3.0) {
    return std::make_shared<const ShapeItem>("shape", atMillis(0), ToolKind::line,
                                             styleOf(BrushKind::pressurePen, thickness, 0xFF10A040),
                                             1.0, kind, start, end);
}

inline std::shared_ptr<const NumberedMarkerItem> markerOf(BoardPoint center, std::int64_t number) {
    return std::make_shared<const NumberedMarkerItem>(
        "marker", atMillis(0), ToolKind::numberedMarker,
        styleOf(BrushKind::pressurePen, 4.0, 0xFFE0B020), 0.8, center, number, 14.0);
}

inline std::shared_ptr<const TextAnnotationItem> textOf(BoardPoint anchor, std::string text) {
    return std::make_shared<const TextAnnotationItem>(
        "text", atMillis(0), ToolKind::text, styleOf(BrushKind::pressurePen, 2.0, 0xFF202020), 1.0,
        anchor, std::move(text), 18.0);
}

inline BoardSessionPtr sessionWith(
    ItemList items, BoardBackgroundMode background = BoardBackgroundMode::transparent) {
    return BoardSession::newBoard()->copyWith(
        {.backgroundMode = background, .items = makeItemList(std::move(items))});
}

inline QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The board painted whole from its items, the way the renderer alone paints it.
inline QImage fullRepaint(const BoardSurfacePainter& painter, int width, int height) {
    QImage image = blankImage(width, height);
    QPainter qp(&image);
    QtBoardCanvas canvas(qp);
    painter.paint(canvas, {static_cast<double>(width), static_cast<double>(height)});
    return image;
}

// How many pixels differ, and where the first one is.
struct PixelDifference {
    int count = 0;
    int firstX = -1;
    int firstY = -1;
    QRgb expected = 0;
    QRgb actual = 0;
};

inline PixelDifference compareImages(const QImage& expected, const QImage& actual) {
    PixelDifference diff;
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < e.height(); ++y) {
        const auto* er = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        const auto* ar = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            if (er[x] != ar[x]) {
                if (diff.count == 0) {
                    diff = {0, x, y, er[x], ar[x]};
                }
                ++diff.count;
            }
        }
    }
    return diff;
}

}  // namespace corvane::surface_testing
