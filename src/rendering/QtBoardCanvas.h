#pragma once

#include <memory>
#include <optional>

#include <QPainter>
#include <QRect>
#include <QSizeF>

#include "rendering/canvas/BoardCanvas.h"
#include "rendering/raster/CoverageRasterizer.h"
#include "rendering/raster/DeviceShapeBuilder.h"

class QImage;
class QPainterPath;

namespace corvane {

// A `BoardCanvas` over a QPainter (on a QImage or a widget). It fills in what QPainter lacks:
// stroked sub-paths of zero length get their cap dot, fills use the winding rule, blurred paints
// are drawn through a Gaussian-blurred coverage mask in device pixels, and text is laid out line
// by line with the line height spread over the font's ascent and descent.
//
// On a QImage in premultiplied ARGB32 with an axis-aligned transform and no clip, paths, lines,
// circles, rectangles and ovals are filled and stroked by the canvas's own coverage rasterizer and
// stroker (exact-area anti-aliasing, non-zero fills); QPainter is slow at the many mid-size
// translucent shapes a board is made of. Everything else goes through QPainter.
//
// Text uses the application's default font (`QGuiApplication::font()`) and needs a
// QGuiApplication; without one, text is laid out empty and draws nothing rather than abort.
// The painter must stay active while the canvas is used.
class QtBoardCanvas final : public BoardCanvas {
  public:
    explicit QtBoardCanvas(QPainter& painter);
    // A canvas that paints only the device pixels `area`, to which it clips the painter, with its
    // own rasterizer kept to them too: each part of an image so gets exactly the pixels of one
    // canvas over all of it, where QPainter alone can round outlines and glyph positions across
    // the device's row 0 otherwise than it does further down (a band of rows as a device of its
    // own). The painter's transform must be the identity when the canvas is made.
    QtBoardCanvas(QPainter& painter, const QRect& area);

    void save() override;
    void restore() override;
    void scale(double sx, double sy) override;

    void drawPath(const CanvasPath& path, const CanvasPaint& paint) override;
    void drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) override;
    void drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) override;
    void drawRect(const CanvasRect& rect, const CanvasPaint& paint) override;
    void drawOval(const CanvasRect& rect, const CanvasPaint& paint) override;

    std::optional<CanvasRect> visibleArea() const override;

    CanvasTextLayout layoutText(const std::string& text, const CanvasTextStyle& style) override;
    void drawText(const CanvasTextLayout& layout, BoardPoint topLeft) override;

    // The standard deviation in device pixels that a paint's logical `blurSigma` gets under the
    // painter's current transform and the device's pixel ratio.
    double deviceBlurSigma(double logicalSigma) const;

    static QPainterPath toQPainterPath(const CanvasPath& path);

  private:
    // The size of the painter's device in device pixels.
    QSizeF devicePixels() const;
    // The device pixels the canvas paints: its area, or the whole device.
    QRectF paintedDevicePixels() const;
    // Whether shapes painted with `paint` go to the coverage rasterizer in the painter's current
    // state; if so, the shape builder is set to the painter's transform.
    bool drawsShapes(const CanvasPaint& paint);

    template <class Draw>
    void paintShape(const CanvasPaint& paint, const QRectF& logicalBounds, Draw&& draw);
    template <class Draw>
    void paintBlurred(const CanvasPaint& paint, const QRectF& logicalBounds, Draw&& draw);
    void applyPaint(QPainter& painter, const CanvasPaint& paint, bool opaqueMask) const;
    void drawCapDot(CanvasPath::Point at, const CanvasPaint& paint);

    QPainter& painter_;
    QImage* image_ = nullptr;    // the device, when it is an image the rasterizer can draw on
    std::optional<QRect> area_;  // the device pixels painted, when not all of them
    std::unique_ptr<CoverageRasterizer> rasterizer_;
    std::unique_ptr<DeviceShapeBuilder> shapes_;
};

}  // namespace corvane
