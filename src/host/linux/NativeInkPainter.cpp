#include "host/linux/NativeInkPainter.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace corvane::host {

namespace {

constexpr double kMinimumTileScale = 0.25;
constexpr double kMinimumRibbonHalfWidth = 0.1;
constexpr double kMinimumMarkerWidth = 0.1;

// Straight components; the alpha is the colour's times both opacities, kept within 0..1.
QColor inkColor(const NativeInkBrushCommand& command, double dabOpacity) {
    const auto channel = [&](int shift) {
        return static_cast<double>((command.argbColor >> shift) & 0xFFU) / 255.0;
    };
    const double alpha = std::clamp(channel(24) * command.opacity * dabOpacity, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(channel(16)), static_cast<float>(channel(8)),
                            static_cast<float>(channel(0)), static_cast<float>(alpha));
}

void drawTiles(QPainter& painter, const NativeInkTileFrame& frame) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double scale = std::max(frame.contentsScale, kMinimumTileScale);
    for (const NativeInkTile& tile : frame.tiles) {
        const NativeInkTileImage& image = tile.image;
        if (!image.pixels) {
            continue;
        }
        // A view over the parsed pixels: placed as they are, never converted or copied.
        const QImage view(reinterpret_cast<const uchar*>(image.pixels->data()), image.width,
                          image.height, static_cast<qsizetype>(image.width) * 4,
                          QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(
            QRectF(tile.originX, tile.originY, image.width / scale, image.height / scale), view,
            QRectF(0, 0, image.width, image.height));
    }
    painter.restore();
}

void drawDabEllipse(QPainter& painter, const NativeInkBrushCommand& command,
                    const NativeInkDab& dab) {
    if (dab.radius <= 0 || dab.opacity <= 0) {
        return;
    }
    const double aspect = std::max(dab.aspectRatio, 1.0);
    painter.save();
    painter.setCompositionMode(command.blendMode == "eraseMask"
                                   ? QPainter::CompositionMode_Clear
                                   : QPainter::CompositionMode_SourceOver);
    painter.translate(dab.x, dab.y);
    painter.rotate(dab.rotation * 180.0 / std::numbers::pi);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkColor(command, dab.opacity));
    painter.drawEllipse(
        QRectF(-dab.radius * aspect, -dab.radius, 2 * dab.radius * aspect, 2 * dab.radius));
    painter.restore();
}

void drawDabs(QPainter& painter, const NativeInkBrushCommand& command) {
    for (const NativeInkDab& dab : command.dabs) {
        drawDabEllipse(painter, command, dab);
    }
}

// The direction of the stroke at dab i, from its neighbours' positions; (0, 0) where the dabs
// around it all lie on one spot.
QPointF dabTangent(const std::vector<NativeInkDab>& dabs, std::size_t i) {
    const auto at = [&](std::size_t k) { return QPointF(dabs[k].x, dabs[k].y); };
    const std::size_t last = dabs.size() - 1;
    QPointF t = at(i < last ? i + 1 : i) - at(i > 0 ? i - 1 : 0);
    if (t.isNull() && i > 0) {
        t = at(i) - at(i - 1);
    }
    if (t.isNull() && i < last) {
        t = at(i + 1) - at(i);
    }
    return t;
}

// The fill must be non-zero: a band that folds over itself would leave holes with even-odd.
void fillWinding(QPainter& painter, QPainterPath path, const QColor& color) {
    path.setFillRule(Qt::WindingFill);
    painter.save();
    painter.fillPath(path, color);
    painter.restore();
}

void drawRibbon(QPainter& painter, const NativeInkBrushCommand& command) {
    const std::vector<NativeInkDab>& dabs = command.dabs;
    if (dabs.size() < 2) {
        drawDabs(painter, command);
        return;
    }
    // Step 1: the two sides of the band, each dab offset across its tangent.
    std::vector<QPointF> left;
    std::vector<QPointF> right;
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        const QPointF t = dabTangent(dabs, i);
        const double length = std::hypot(t.x(), t.y());
        if (!(length > 0)) {
            continue;
        }
        const double half = std::max(dabs[i].radius, kMinimumRibbonHalfWidth);
        const QPointF offset = QPointF(-t.y() / length, t.x() / length) * half;
        const QPointF centre(dabs[i].x, dabs[i].y);
        left.push_back(centre + offset);
        right.push_back(centre - offset);
    }
    // Step 2: the band, out along the left side and back along the right.
    if (left.size() >= 2 && right.size() >= 2) {
        QPainterPath band(left.front());
        for (std::size_t i = 1; i < left.size(); ++i) {
            band.lineTo(left[i]);
        }
        for (auto point = right.rbegin(); point != right.rend(); ++point) {
            band.lineTo(*point);
        }
        band.closeSubpath();
        fillWinding(painter, band, inkColor(command, 1));
    }
    // Step 3: the dabs round the ends and joins off.
    drawDabs(painter, command);
}

// From the path's current point (points[0]) through the midpoints of successive points.
void appendNibPolyline(const std::vector<QPointF>& points, QPainterPath& path) {
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    }
    path.lineTo(points.back());
}

void drawNibRibbon(QPainter& painter, const NativeInkBrushCommand& command) {
    const std::vector<NativeInkDab>& dabs = command.dabs;
    if (dabs.empty()) {
        return;
    }
    const QColor color = inkColor(command, 1);
    if (dabs.size() == 1) {
        QPainterPath circle;
        circle.addEllipse(QPointF(dabs[0].x, dabs[0].y), dabs[0].radius, dabs[0].radius);
        fillWinding(painter, circle, color);
        return;
    }
    // The nib's two ends at each dab: broad across the nib direction, a hairline along it.
    std::vector<QPointF> left;
    std::vector<QPointF> right;
    for (const NativeInkDab& dab : dabs) {
        const QPointF nib = QPointF(std::cos(dab.rotation), std::sin(dab.rotation)) * dab.radius;
        left.push_back(QPointF(dab.x, dab.y) + nib);
        right.push_back(QPointF(dab.x, dab.y) - nib);
    }
    std::reverse(right.begin(), right.end());
    QPainterPath outline(left.front());
    appendNibPolyline(left, outline);
    outline.lineTo(right.front());
    appendNibPolyline(right, outline);
    outline.closeSubpath();
    fillWinding(painter, outline, color);
}

void drawMarker(QPainter& painter, const NativeInkBrushCommand& command) {
    const std::vector<NativeInkDab>& dabs = command.dabs;
    if (dabs.empty()) {
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen pen(inkColor(command, 1));
    pen.setCapStyle(command.strokeCap == "square" ? Qt::SquareCap : Qt::RoundCap);
    pen.setJoinStyle(command.strokeJoin == "bevel" ? Qt::BevelJoin : Qt::RoundJoin);
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        // Each segment is stroked on its own: where segments and dabs overlap, they compound.
        if (i > 0) {
            pen.setWidthF(std::max(dabs[i - 1].radius + dabs[i].radius, kMinimumMarkerWidth));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(QLineF(dabs[i - 1].x, dabs[i - 1].y, dabs[i].x, dabs[i].y));
        }
        drawDabEllipse(painter, command, dabs[i]);
    }
    painter.restore();
}

void drawCommand(QPainter& painter, const NativeInkBrushCommand& command) {
    const std::string_view kind = command.kind;
    if (kind == "ribbon") {
        drawRibbon(painter, command);
    } else if (kind == "calligraphyRibbon") {
        drawNibRibbon(painter, command);
    } else if (kind == "dab" || kind == "eraseMask") {
        // An erase mask's dabs clear: their blend mode comes with the command.
        drawDabs(painter, command);
    } else if (kind == "marker") {
        drawMarker(painter, command);
    }
}

}  // namespace

void NativeInkPainter::paint(QPainter& painter, const std::vector<NativeProcessedInkFrame>& frames,
                             const std::vector<NativeInkTileFrame>& tileFrames) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const NativeInkTileFrame& frame : tileFrames) {
        drawTiles(painter, frame);
    }
    for (const NativeProcessedInkFrame& frame : frames) {
        for (const NativeInkBrushCommand& command : frame.commands) {
            drawCommand(painter, command);
        }
    }
    painter.restore();
}

}  // namespace corvane::host
