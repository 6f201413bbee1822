#pragma once

#include <vector>

#include "rendering/canvas/CanvasPath.h"

namespace corvane {

// Maps logical coordinates to device pixels: x' = scaleX·x + dx, y' = scaleY·y + dy.
struct AxisAlignedTransform {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double dx = 0.0;
    double dy = 0.0;

    double mapX(double x) const { return scaleX * x + dx; }
    double mapY(double y) const { return scaleY * y + dy; }
};

// One sub-path in device pixels as straight segments: its points without consecutive repeats,
// whether it was closed, and whether it had any segment at all (a sub-path of segments that all
// collapse to one point keeps that point, so that a stroke can still show its cap there).
struct DevicePolyline {
    std::vector<CanvasPath::Point> points;
    bool closed = false;
    bool hasSegments = false;
};

// Turns a path into device polylines, splitting quadratic segments into straight pieces that
// stay within `tolerance` device pixels of the curve.
class PathFlattener {
  public:
    static constexpr double kTolerance = 0.05;

    static std::vector<DevicePolyline> flatten(const CanvasPath& path,
                                               const AxisAlignedTransform& transform,
                                               double tolerance = kTolerance);
};

}  // namespace corvane
