#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

namespace corvane {

// A point of a ribbon polygon, board logical pixels.
struct TilePoint {
    double x = 0.0;
    double y = 0.0;
};

// An anti-aliased segment (see InkTileRasterizer::lineSegment).
struct InkTileSegment {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double width = 0.0;
    double opacity = 0.0;
    bool mergeCoverage = false;
    bool preserveInkBrushCoverage = false;
};

// A filled polygon (see InkTileRasterizer::polygon).
struct InkTilePolygon {
    std::vector<TilePoint> points;
    double opacity = 0.0;
};

// A round dot (see InkTileRasterizer::dot).
struct InkTileDot {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double opacity = 0.0;
};

// One drawing step of a textured stroke, kept as a value so that two paints of one stroke can be
// compared step by step and a tile painted again on its own.
using InkTileStep = std::variant<InkTileSegment, InkTilePolygon, InkTileDot>;

// Whether two steps are the same to the bit (so +0 and -0 differ, and a NaN equals the same NaN):
// equal steps write equal pixels.
bool sameInkTileStep(const InkTileStep& a, const InkTileStep& b);

// The steps of two paints of a stroke that lie outside a common subsequence of both (steps the
// same to the bit, in the same order). A tile that no marked step reaches holds the same pixels
// after as before, since it sees the same steps in the same order. The subsequence is found
// greedily in linear time: it is not always the longest, which costs repainting, never pixels.
struct InkTileStepChanges {
    std::vector<bool> removed;  // per step of `before`
    std::vector<bool> added;    // per step of `after`
};

InkTileStepChanges changedInkTileSteps(std::span<const InkTileStep> before,
                                       std::span<const InkTileStep> after);

}  // namespace corvane
