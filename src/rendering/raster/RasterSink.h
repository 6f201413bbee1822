#pragma once

#include <cstdint>

#include "rendering/raster/PolygonEdges.h"

namespace corvane {

// Where shapes turned into device pixels go: covered into an image at once, or kept to be
// covered later (a banded paint works out each shape once and covers it band by band).
class RasterSink {
  public:
    virtual ~RasterSink() = default;

    // Polygons filled together with the non-zero rule; `argb` is a straight-alpha colour.
    virtual void fill(const PolygonEdges& edges, std::uint32_t argb) = 0;
    // A round-capped segment of radius `halfWidth` that `CoverageRasterizer::fitsCapsule` allows.
    virtual void capsule(double x0, double y0, double x1, double y1, double halfWidth,
                         std::uint32_t argb) = 0;

  protected:
    RasterSink() = default;
    RasterSink(const RasterSink&) = default;
    RasterSink& operator=(const RasterSink&) = default;
};

}  // namespace corvane
