#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "rendering/raster/CoverageRecord.h"
#include "rendering/raster/PolygonEdges.h"
#include "rendering/raster/RasterSink.h"

namespace corvane {

// Fills polygons into a 32-bit premultiplied ARGB pixel buffer with anti-aliasing by exact area
// coverage, blending source-over. Each pixel's coverage is the area of it inside the shape, from
// signed area accumulated along the edges (winding counts above one are clamped to full
// coverage). Work is done in strips of rows so the scratch memory stays bounded by the clip
// width. Deterministic: the same edges give the same pixels.
class CoverageRasterizer final : public RasterSink {
  public:
    // `bits` holds `height` rows of `width` pixels, `stride` bytes apart: the rows `firstRow`
    // onwards of the image the shapes are given in. Only pixels inside the clip rectangle
    // [clipLeft, clipRight) x [clipTop, clipBottom) (image rows) are changed.
    CoverageRasterizer(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride,
                       int clipLeft, int clipTop, int clipRight, int clipBottom, int firstRow = 0);

    // Only rows top..bottom (within the image) change from now on; the columns stay as they are.
    // One rasterizer can so cover band after band of an image.
    void setRows(int top, int bottom);

    // From now on only the pixels of columns [left, right) must get their exact values: others
    // may be left as they are, or painted. Edges wholly right of `right` may then be left out of
    // a fill (see `DeviceDrawList`): a row still inside a shape after its last edge is covered
    // up to `right`. One rasterizer can so repaint part of a band. The clip's own edges need
    // nothing left out (every column, by default): -/+ the int range then.
    void setNeededColumns(int left, int right);
    // The needed columns' edges; -/+ infinity where every column is needed, so that no shape,
    // however far off, counts as lying beyond them.
    double neededLeft() const {
        return neededLeft_ == std::numeric_limits<int>::min()
                   ? -std::numeric_limits<double>::infinity()
                   : neededLeft_;
    }
    double neededRight() const {
        return neededRight_ == std::numeric_limits<int>::max()
                   ? std::numeric_limits<double>::infinity()
                   : neededRight_;
    }

    // From now on, while `record` is not null, every fill and capsule also keeps the coverage it
    // gives the pixels in `record`, one coat each. Whole only while every column is needed.
    void setRecord(CoverageRecord* record) { record_ = record; }

    // Pixels [left, right) x [top, bottom).
    struct Rect {
        int left, top, right, bottom;
    };
    // Blends the coverage `record` kept over the pixels within the rows and the needed columns,
    // and, when `within` is not empty, within its rectangles: exactly the pixels covering its
    // shapes there again gives. The rectangles must not overlap and come as a region gives
    // them: in bands of rows from the top, rectangles of one band sharing their rows, left to
    // right.
    void blendRecord(const CoverageRecord& record, std::span<const Rect> within = {});

    // `argb` is a straight-alpha colour.
    void fill(const PolygonEdges& edges, std::uint32_t argb) override;
    void capsule(double x0, double y0, double x1, double y1, double halfWidth,
                 std::uint32_t argb) override {
        strokeCapsule(x0, y0, x1, y1, halfWidth, argb);
    }

    // A short round-capped segment (a capsule of radius `halfWidth` around the segment from
    // (x0, y0) to (x1, y1)), covered by each pixel centre's distance to the segment: one pixel of
    // soft edge; below one pixel of width it is drawn a pixel wide with its ink scaled down. Only
    // for marks whose box is at most `kMaxCapsulePixels`; false (nothing drawn) otherwise.
    static constexpr double kMaxCapsulePixels = 400.0;
    static bool fitsCapsule(double x0, double y0, double x1, double y1, double halfWidth);
    // The box a capsule's soft edge can reach: half a pixel beyond its radius, which is at least
    // half a pixel.
    struct Box {
        double left, top, right, bottom;
    };
    static Box capsuleBox(double x0, double y0, double x1, double y1, double halfWidth);
    bool strokeCapsule(double x0, double y0, double x1, double y1, double halfWidth,
                       std::uint32_t argb);

  private:
    static constexpr int kStripRows = 64;
    // Cells are marked as touched in chunks of this many, so that a row is swept only where
    // edges passed and across the inside of a shape, not over the gaps between its parts.
    static constexpr int kChunkShift = 3;
    // How many rows ahead memory is asked for while cells and pixels are worked on row by row.
    static constexpr int kPrefetchRows = 3;

    // Blends coat `coat` of `record` within `rects` and `all` (see `blendRecord`).
    void blendCoat(const CoverageRecord& record, std::size_t coat, std::span<const Rect> rects,
                   const Rect& all);
    void accumulateEdge(const PolygonEdges::Edge& edge, int stripTop, int stripBottom);
    void blendStrip(int stripTop, int stripBottom, std::uint32_t premultiplied);
    void prefetchTouchedPixels(int stripRow, int row) const;
    std::uint32_t* rowPixels(int row) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(bits_) +
                                                static_cast<std::ptrdiff_t>(row - firstRow_) *
                                                    stride_);
    }

    std::uint32_t* bits_;
    int firstRow_;
    int endRow_;
    std::ptrdiff_t stride_;
    int clipLeft_, clipTop_, clipRight_, clipBottom_;
    int neededLeft_, neededRight_;
    CoverageRecord* record_ = nullptr;
    int cellsPerRow_;
    void markTouched(int stripRow, int fromCell, int toCell);

    // The cells of a strip row, indexed by column of the clip; only columns cellOrigin_ up to
    // cellOrigin_ + cellStride_ may be used.
    float* cellRow(int stripRow) {
        return cells_.get() + cellsPerRow_ + static_cast<std::ptrdiff_t>(stripRow) * cellStride_ -
               cellOrigin_;
    }

    // Per strip row: signed area deltas, kept zero between fills; made for the first fill. From
    // calloc: a buffer that large comes as fresh zero pages, so only the pages shapes touch
    // are ever faulted in, not the whole width times the strip's rows.
    struct FreeCells {
        void operator()(float* cells) const { std::free(cells); }
    };
    std::unique_ptr<float[], FreeCells> cells_;
    int cellOrigin_;  // the first column of the cells of the shape being filled
    int cellStride_;  // columns of cells per strip row for that shape
    int chunkWordsPerRow_;
    std::vector<std::uint64_t> touched_;  // per strip row: one bit per chunk of cells
};

}  // namespace corvane
