#include "rendering/raster/DeviceDrawList.h"

#include <algorithm>

#include "rendering/raster/CoverageRasterizer.h"

namespace corvane {

void DeviceDrawList::Rows::include(const Rows& other) {
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
}

void DeviceDrawList::add(bool fills, std::uint32_t index, const Rows& rows) {
    if (runs_.empty()) {
        top_ = rows.top;
        bottom_ = rows.bottom;
    } else {
        top_ = std::min(top_, rows.top);
        bottom_ = std::max(bottom_, rows.bottom);
    }
    if (!runs_.empty() && runs_.back().fills == fills && runs_.back().end == index &&
        index - runs_.back().first < kRunLength) {
        runs_.back().end = index + 1;
        runs_.back().rows.include(rows);
        return;
    }
    runs_.push_back({fills, index, index + 1, rows});
}

void DeviceDrawList::fill(const PolygonEdges& edges, std::uint32_t argb) {
    if (edges.empty() || !edges.finite() || (argb >> 24) == 0) {
        return;  // the rasterizer would draw nothing
    }
    Fill kept{edges, argb, {}};
    const std::vector<PolygonEdges::Edge>& all = edges.edges();
    kept.groups.reserve((all.size() + kEdgeGroup - 1) / kEdgeGroup);
    for (std::size_t first = 0; first < all.size(); first += kEdgeGroup) {
        const std::size_t end = std::min(first + kEdgeGroup, all.size());
        Box box{all[first].x0, all[first].y0, all[first].x0, all[first].y0};
        for (std::size_t i = first; i < end; ++i) {
            box.left = std::min({box.left, all[i].x0, all[i].x1});
            box.right = std::max({box.right, all[i].x0, all[i].x1});
            box.top = std::min({box.top, all[i].y0, all[i].y1});
            box.bottom = std::max({box.bottom, all[i].y0, all[i].y1});
        }
        kept.groups.push_back(box);
    }
    fills_.push_back(std::move(kept));
    add(true, static_cast<std::uint32_t>(fills_.size() - 1), {edges.top(), edges.bottom()});
}

void DeviceDrawList::capsule(double x0, double y0, double x1, double y1, double halfWidth,
                             std::uint32_t argb) {
    if ((argb >> 24) == 0) {
        return;
    }
    const CoverageRasterizer::Box box = CoverageRasterizer::capsuleBox(x0, y0, x1, y1, halfWidth);
    const Rows rows{box.top, box.bottom};
    capsules_.push_back({x0, y0, x1, y1, halfWidth, argb, rows, box.left, box.right});
    add(false, static_cast<std::uint32_t>(capsules_.size() - 1), rows);
}

// A fill cut to the groups of edges that reach the rows, in their order: an edge only adds
// coverage to the rows it crosses, so the rows get the same pixels as from the whole fill, without
// every band going through every edge of a long stroke.
void DeviceDrawList::replayFill(const Fill& fill, CoverageRasterizer& rasterizer, int top,
                                int bottom, PolygonEdges& scratch) const {
    const std::vector<PolygonEdges::Edge>& all = fill.edges.edges();
    // Edges right of the needed columns add coverage only to pixels right of them. Edges further
    // left still count (the coverage of a pixel sums everything left of it), unless the whole
    // fill ends there: a row is covered only as far as its last chunk of cells, and a fill's
    // cells end two columns past its right edge, in chunks of eight.
    const double neededRight = rasterizer.neededRight();
    constexpr double kCellsPastRightEdge = 16.0;
    scratch.clear();
    for (std::size_t group = 0; group < fill.groups.size(); ++group) {
        const Box& box = fill.groups[group];
        if (box.bottom > top && box.top < bottom && box.left < neededRight) {
            const std::size_t first = group * kEdgeGroup;
            scratch.appendEdges(all.data() + first, std::min(kEdgeGroup, all.size() - first),
                                box.left, box.top, box.right, box.bottom);
        }
    }
    if (scratch.empty() || fill.edges.right() + kCellsPastRightEdge < rasterizer.neededLeft()) {
        return;
    }
    rasterizer.fill(scratch, fill.argb);
}

void DeviceDrawList::replay(CoverageRasterizer& rasterizer, int top, int bottom,
                            PolygonEdges& scratch) const {
    if (!reaches(top, bottom)) {
        return;
    }
    for (const Run& run : runs_) {
        if (!run.rows.reach(top, bottom)) {
            continue;
        }
        for (std::uint32_t i = run.first; i < run.end; ++i) {
            if (run.fills) {
                if (fills_[i].edges.top() <= bottom && fills_[i].edges.bottom() >= top) {
                    replayFill(fills_[i], rasterizer, top, bottom, scratch);
                }
            } else if (const Capsule& c = capsules_[i]; c.rows.reach(top, bottom) &&
                                                        c.left < rasterizer.neededRight() &&
                                                        c.right > rasterizer.neededLeft()) {
                rasterizer.strokeCapsule(c.x0, c.y0, c.x1, c.y1, c.halfWidth, c.argb);
            }
        }
    }
}

}  // namespace corvane
