#include "ink/LoomTextureTileFrameEngine.h"

#include "ink/InkMath.h"
#include "ink/InkTileCanvas.h"
#include "ink/InkTileGrid.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/TextureBrushPainter.h"

namespace corvane {

namespace {

bool isEmpty(const ProcessedStrokeBounds& bounds) {
    return bounds.left >= bounds.right || bounds.top >= bounds.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing, a NaN edge stays NaN.
ProcessedStrokeBounds unite(const ProcessedStrokeBounds& a, const ProcessedStrokeBounds& b) {
    if (isEmpty(b)) {
        return a;
    }
    if (isEmpty(a)) {
        return b;
    }
    return {ink_math::minKeepingNaN(a.left, b.left), ink_math::minKeepingNaN(a.top, b.top),
            ink_math::maxKeepingNaN(a.right, b.right), ink_math::maxKeepingNaN(a.bottom, b.bottom)};
}

}  // namespace

InkTileFrame LoomTextureTileFrameEngine::processTextureTileFrame(
    const TextureTileFrameRequest& request) const {
    const std::span<const InkInputSample> samples = request.batch.samples();
    const PressurePenSettings& settings = request.settings;
    const std::vector<ProcessedInkDab> dabs = pipeline_->processPressurePen(samples, settings);
    const TextureBrushPainter painter(samples, settings, request.tileKind, request.grainSeed);

    ProcessedStrokeBounds dirty =
        dirtyBoundsForDabs(dabs, settings.brushKind == BrushKind::calligraphyPen);
    if (const auto reached = painter.reachBounds()) {
        dirty = unite(dirty, *reached);
    }
    const InkTileGrid grid = InkTileGrid::over(dirty, kTileSize);
    if (grid.memoryBytes() > InkTileFrame::kMaxFrameBytes) {
        return InkTileFrame::memoryBudgetExceeded(dirty, request.frameOwnership, grid.memoryBytes(),
                                                  request.sequence, request.strokeId, kTileSize);
    }
    InkTileCanvas canvas(grid);
    InkTileRasterizer rasterizer(
        canvas, static_cast<std::uint32_t>(static_cast<std::uint64_t>(request.argbColor)));
    painter.paint(rasterizer);
    return InkTileFrame(dirty, request.frameOwnership, grid.memoryBytes(), request.sequence,
                        request.strokeId, kTileSize, canvas.takeTiles());
}

}  // namespace corvane
