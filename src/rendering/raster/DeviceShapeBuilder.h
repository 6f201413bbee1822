#pragma once

#include <cstddef>
#include <vector>

#include "board/BoardPoint.h"
#include "rendering/canvas/CanvasGeometry.h"
#include "rendering/canvas/CanvasPaint.h"
#include "rendering/canvas/CanvasPath.h"
#include "rendering/raster/PathFlattener.h"
#include "rendering/raster/PolygonEdges.h"
#include "rendering/raster/RasterSink.h"
#include "rendering/raster/StrokeOutliner.h"

namespace corvane {

// Turns what a canvas draws (paths, lines, circles, rectangles, ovals) under an axis-aligned,
// uniformly scaling transform into polygons and capsules in device pixels for a `RasterSink`:
// strokes are outlined with their joins and caps (a stroke of no length keeps its cap's dot),
// fills use the non-zero rule, and the tiny round-capped lines brush textures are made of become
// capsules. Shapes wholly above or below the image's rows are left out.
//
// It keeps scratch memory and a few outliners between calls, so one builder serves one canvas.
class DeviceShapeBuilder {
  public:
    // Whether shapes painted with `paint` can go through a builder: anti-aliased, not blurred and,
    // for strokes, wider than a hairline.
    static bool draws(const CanvasPaint& paint);

    // Device rows `top` to `bottom` are those that can show: shapes keep their exact pixels
    // there, and what lies wholly above or below is left out.
    DeviceShapeBuilder(double top, double bottom) : top_(top), bottom_(bottom) {}

    // The transform of the shapes drawn from now on; its scales must be equal and positive.
    void setTransform(const AxisAlignedTransform& transform) { transform_ = transform; }

    void drawPath(const CanvasPath& path, const CanvasPaint& paint, RasterSink& sink);
    // A line painted as a fill covers nothing.
    void drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint, RasterSink& sink);
    void drawCircle(BoardPoint center, double radius, const CanvasPaint& paint, RasterSink& sink);
    void drawRect(const CanvasRect& rect, const CanvasPaint& paint, RasterSink& sink);
    // The ellipse inscribed in `rect`.
    void drawOval(const CanvasRect& rect, const CanvasPaint& paint, RasterSink& sink);

  private:
    // The device pixels of a logical stroke width.
    double deviceScale() const { return transform_.scaleX; }
    // Half the device width of a stroke painted with `paint`.
    double halfWidthOf(const CanvasPaint& paint) const {
        return paint.deviceStrokeWidth(deviceScale()) / 2.0;
    }
    // False when device rows top..bottom (grown by `margin`) miss the rows that can show.
    bool reachesImage(double top, double bottom, double margin) const;
    StrokeOutliner& outlinerFor(const CanvasPaint& paint);
    void strokeLines(const DevicePolyline* lines, std::size_t count, const CanvasPaint& paint,
                     RasterSink& sink);
    void fillEdges(const CanvasPaint& paint, RasterSink& sink);

    double top_;
    double bottom_;
    AxisAlignedTransform transform_;
    PolygonEdges edges_;
    // Outliners of the last few widths: textures alternate between a handful of paints.
    std::vector<StrokeOutliner> outliners_;
    std::size_t nextOutliner_ = 0;
    DevicePolyline line_;  // scratch for single lines and shapes
};

}  // namespace corvane
