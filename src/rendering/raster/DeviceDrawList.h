#pragma once

#include <cstdint>
#include <vector>

#include "rendering/raster/PolygonEdges.h"
#include "rendering/raster/RasterSink.h"

namespace corvane {

class CoverageRasterizer;

// The fills and capsules of something painted, kept in device pixels in the order they were
// drawn, so that they can be covered later, band by band, by as many rasterizers as there are
// bands: the shapes are worked out once, and each band gets exactly the pixels one rasterizer
// over the whole image would give it.
class DeviceDrawList final : public RasterSink {
  public:
    void fill(const PolygonEdges& edges, std::uint32_t argb) override;
    void capsule(double x0, double y0, double x1, double y1, double halfWidth,
                 std::uint32_t argb) override;

    bool empty() const { return runs_.empty(); }
    // Whether any kept shape reaches rows top..bottom.
    bool reaches(int top, int bottom) const {
        return !runs_.empty() && Rows{top_, bottom_}.reach(top, bottom);
    }

    // Covers the kept shapes that reach rows top..bottom; the rasterizer must change only those
    // rows. `scratch` holds the part of a fill that reaches them. Shapes that change none of the
    // rasterizer's needed columns, and edges wholly right of them, are left out.
    void replay(CoverageRasterizer& rasterizer, int top, int bottom, PolygonEdges& scratch) const;

  private:
    struct Rows {
        double top, bottom;
        bool reach(int from, int to) const { return bottom >= from && top <= to; }
        void include(const Rows& other);
    };
    struct Capsule {
        double x0, y0, x1, y1, halfWidth;
        std::uint32_t argb;
        Rows rows;
        double left, right;  // the columns its pixels lie in
    };
    // Where a group of edges lies.
    struct Box {
        double left, top, right, bottom;
    };
    struct Fill {
        PolygonEdges edges;
        std::uint32_t argb;
        // The boxes of each group of `kEdgeGroup` edges in turn: a band copies only the groups
        // that reach it.
        std::vector<Box> groups;
    };
    // Shapes of one kind drawn one after the other, with the rows they reach together, so that
    // a band skips whole stretches of a long stroke's texture at once.
    struct Run {
        bool fills;
        std::uint32_t first, end;  // into fills_ or capsules_
        Rows rows;
    };
    static constexpr std::size_t kEdgeGroup = 16;
    static constexpr std::uint32_t kRunLength = 32;

    void add(bool fills, std::uint32_t index, const Rows& rows);
    void replayFill(const Fill& fill, CoverageRasterizer& rasterizer, int top, int bottom,
                    PolygonEdges& scratch) const;

    std::vector<Run> runs_;
    std::vector<Fill> fills_;
    std::vector<Capsule> capsules_;
    double top_ = 0.0;
    double bottom_ = 0.0;
};

}  // namespace corvane
