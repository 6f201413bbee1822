#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rendering/CanvasPath.h"

namespace corvane {

// Straight edges of one or more closed polygons in device pixels, all filled together with the
// non-zero winding rule: a shape made of several overlapping polygons of the same orientation
// (a stroke made of pieces, a self-crossing ribbon) covers each pixel once.
class PolygonEdges {
  public:
    struct Edge {
        double x0, y0, x1, y1;
    };

    void clear();
    // Closes the polygon of `count` points back to its first point.
    void addPolygon(const CanvasPath::Point* points, std::size_t count);
    void addPolygon(const std::vector<CanvasPath::Point>& points) {
        addPolygon(points.data(), points.size());
    }
    void addEdge(double x0, double y0, double x1, double y1);
    // The polygon for a fill that shows only rows `top`..`bottom` (a band of a banded paint sees
    // a small part of a long ribbon): points that lie, with both their neighbours, more than a
    // pixel above or below those rows are left out. The edges that reach the rows stay the same
    // and come in the same order, so the pixels there are the same.
    void addPolygonForRows(const std::vector<CanvasPath::Point>& points, double top, double bottom);

    bool empty() const { return edges_.empty(); }
    const std::vector<Edge>& edges() const { return edges_; }
    double top() const { return top_; }
    double bottom() const { return bottom_; }
    double left() const { return left_; }
    double right() const { return right_; }
    // False once an edge with a coordinate that is not a finite number was added: such a shape
    // is not drawn.
    bool finite() const { return finite_; }

  private:
    std::vector<Edge> edges_;
    double top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    bool finite_ = true;
};

// Fills polygons into a 32-bit premultiplied ARGB pixel buffer with anti-aliasing by exact area
// coverage, blending source-over. Each pixel's coverage is the area of it inside the shape, from
// signed area accumulated along the edges (winding counts above one are clamped to full
// coverage). Work is done in strips of rows so the scratch memory stays bounded by the clip
// width. Deterministic: the same edges give the same pixels.
class CoverageRasterizer {
  public:
    // `bits` holds `height` rows of `width` pixels, `stride` bytes apart. Only pixels inside the
    // clip rectangle [clipLeft, clipRight) x [clipTop, clipBottom) are changed.
    CoverageRasterizer(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride,
                       int clipLeft, int clipTop, int clipRight, int clipBottom);

    // `argb` is a straight-alpha colour.
    void fill(const PolygonEdges& edges, std::uint32_t argb);

    // A short round-capped segment (a capsule of radius `halfWidth` around the segment from
    // (x0, y0) to (x1, y1)), covered by each pixel centre's distance to the segment: one pixel of
    // soft edge; below one pixel of width it is drawn a pixel wide with its ink scaled down. Only
    // for marks whose box is at most `kMaxCapsulePixels`; false (nothing drawn) otherwise.
    static constexpr double kMaxCapsulePixels = 400.0;
    bool strokeCapsule(double x0, double y0, double x1, double y1, double halfWidth,
                       std::uint32_t argb);

  private:
    static constexpr int kStripRows = 64;
    // Cells are marked as touched in chunks of this many, so that a row is swept only where
    // edges passed and across the inside of a shape, not over the gaps between its parts.
    static constexpr int kChunkShift = 3;
    // How many rows ahead memory is asked for while cells and pixels are worked on row by row.
    static constexpr int kPrefetchRows = 3;

    void accumulateEdge(const PolygonEdges::Edge& edge, int stripTop, int stripBottom);
    void blendStrip(int stripTop, int stripBottom, std::uint32_t premultiplied);
    void prefetchTouchedPixels(int stripRow, int row) const;

    std::uint32_t* bits_;
    std::ptrdiff_t stride_;
    int clipLeft_, clipTop_, clipRight_, clipBottom_;
    int cellsPerRow_;
    void markTouched(int stripRow, int fromCell, int toCell);

    // The cells of a strip row, indexed by column of the clip; only columns cellOrigin_ up to
    // cellOrigin_ + cellStride_ may be used.
    float* cellRow(int stripRow) {
        return cells_.data() + cellsPerRow_ + static_cast<std::ptrdiff_t>(stripRow) * cellStride_ -
               cellOrigin_;
    }

    std::vector<float> cells_;  // per strip row: signed area deltas, kept zero between fills
    int cellOrigin_;            // the first column of the cells of the shape being filled
    int cellStride_;            // columns of cells per strip row for that shape
    int chunkWordsPerRow_;
    std::vector<std::uint64_t> touched_;  // per strip row: one bit per chunk of cells
};

}  // namespace corvane
