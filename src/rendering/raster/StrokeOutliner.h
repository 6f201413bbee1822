#pragma once

#include <vector>

#include "rendering/canvas/CanvasPaint.h"
#include "rendering/raster/CoverageRasterizer.h"
#include "rendering/raster/PathFlattener.h"

namespace corvane {

// Turns stroked device polylines into polygons whose non-zero fill is the stroke: both offset
// sides with their joins, and the caps. Inner joins pass through the vertex, so that the small
// loops they make keep a positive winding. A polyline that collapsed to one point gets the dot
// (round) or square its cap makes; with a butt cap it shows nothing.
class StrokeOutliner {
  public:
    // `halfWidth` in device pixels; arcs stay within `tolerance` device pixels of the circle.
    StrokeOutliner(double halfWidth, StrokeCap cap, StrokeJoin join, double miterLimit = 4.0,
                   double tolerance = PathFlattener::kTolerance);

    void outline(const DevicePolyline& line, PolygonEdges& edges);
    // The outline for a fill that shows only rows `top`..`bottom` (a band of a banded paint sees
    // a small part of a long stroke). Points whose neighbours and they themselves lie so far above
    // or below those rows that no join around them reaches the rows are left out; the edges that
    // do reach the rows come out the same and in the same order, so the pixels there are the same.
    void outlineForRows(const DevicePolyline& line, double top, double bottom, PolygonEdges& edges);

    // Whether this outliner strokes with these parameters (so it can be used again).
    bool strokes(double halfWidth, StrokeCap cap, StrokeJoin join) const {
        return halfWidth == halfWidth_ && cap == cap_ && join == join_;
    }

    // A circle of `radius` as a polygon, turning the way stroke outlines do unless `reversed`.
    static void addCircle(PolygonEdges& edges, double cx, double cy, double radius,
                          double tolerance = PathFlattener::kTolerance, bool reversed = false);

  private:
    struct Vec {
        double x, y;
    };

    void side(const CanvasPath::Point* points, std::size_t count, bool reversed, bool closed);
    void join(CanvasPath::Point at, Vec in, Vec out);
    void cap(CanvasPath::Point at, Vec direction);
    void arc(CanvasPath::Point center, Vec from, double angle);
    void push(double x, double y);

    double halfWidth_;
    StrokeCap cap_;
    StrokeJoin join_;
    double miterLimit_;
    double tolerance_;
    double stepAngle_;  // the widest angle one arc piece may span
    double stepCos_;
    double capCos_;  // rotation of one piece of a half-circle cap
    double capSin_;
    int capPieces_;
    std::vector<CanvasPath::Point> polygon_;
    DevicePolyline nearRows_;  // scratch for outlineForRows
};

}  // namespace corvane
