#include "ink/LoomTextureTileFrameEngine.h"

#include <unordered_map>

#include "ink/InkMath.h"
#include "ink/InkTileCanvas.h"
#include "ink/InkTileGrid.h"
#include "ink/InkTileRasterizer.h"
#include "ink/InkTileStep.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/TextureBrushPainter.h"

namespace corvane {

namespace {

constexpr std::int64_t kTileSize = LoomTextureTileFrameEngine::kTileSize;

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

std::uint32_t colourOf(const TextureTileFrameRequest& request) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(request.argbColor));
}

// The steps that draw on the canvas, each with the pixels it can reach there.
struct ReachingSteps {
    std::vector<InkTileStep> steps;
    std::vector<InkPixelBox> reaches;
};

ReachingSteps reachingSteps(std::vector<InkTileStep> all, const InkTileRasterizer& rasterizer) {
    ReachingSteps reaching;
    reaching.steps.reserve(all.size());
    reaching.reaches.reserve(all.size());
    for (InkTileStep& step : all) {
        if (const auto reach = rasterizer.reach(step)) {
            reaching.steps.push_back(std::move(step));
            reaching.reaches.push_back(*reach);
        }
    }
    return reaching;
}

// Whether the earlier frame's tiles are this engine's tiles in this colour: the colour is the one
// thing a tile depends on that its steps do not carry.
bool canShareTilesOf(const PaintedTextureTileFrame& earlier,
                     const TextureTileFrameRequest& request) {
    return earlier.request.argbColor == request.argbColor && !earlier.frame.exceedsMemoryBudget() &&
           earlier.frame.tileSize() == kTileSize;
}

bool isWholeTile(const ProcessedInkTile& tile) {
    return tile.width() == kTileSize && tile.height() == kTileSize &&
           tile.strideBytes() == kTileSize * 4 && tile.byteLength() == kTileSize * kTileSize * 4;
}

// Lets every tile of the canvas that no changed step reaches keep the earlier frame's tile at its
// origin; answers which tiles kept one.
std::vector<bool> keepUnchangedTiles(const ReachingSteps& before, const ReachingSteps& after,
                                     const InkTileFrame& earlierFrame, InkTileCanvas& canvas) {
    std::vector<bool> changed(canvas.tileCount(), false);
    const InkTileStepChanges changes = changedInkTileSteps(before.steps, after.steps);
    const auto markReached = [&](const std::vector<bool>& marks,
                                 const std::vector<InkPixelBox>& reaches) {
        for (std::size_t k = 0; k < marks.size(); ++k) {
            if (marks[k]) {
                canvas.forEachTileIn(reaches[k], [&](std::size_t tile) { changed[tile] = true; });
            }
        }
    };
    markReached(changes.removed, before.reaches);
    markReached(changes.added, after.reaches);

    std::unordered_map<InkTileOrigin, const ProcessedInkTile*> earlierTiles;
    for (const ProcessedInkTile& tile : earlierFrame.tiles()) {
        if (isWholeTile(tile)) {
            earlierTiles.emplace(tile.origin(), &tile);
        }
    }
    std::vector<bool> kept(canvas.tileCount(), false);
    for (std::size_t tile = 0; tile < kept.size(); ++tile) {
        if (changed[tile]) {
            continue;
        }
        if (const auto found = earlierTiles.find(canvas.origin(tile));
            found != earlierTiles.end()) {
            canvas.keep(tile, *found->second);
            kept[tile] = true;
        }
    }
    return kept;
}

}  // namespace

InkTileFrame LoomTextureTileFrameEngine::processTextureTileFrame(
    const TextureTileFrameRequest& request, const PaintedTextureTileFrame* earlier) const {
    const std::span<const InkInputSample> samples = request.batch.samples();
    const PressurePenSettings& settings = request.settings;
    // 1. The dabs.
    const std::vector<ProcessedInkDab> dabs = pipeline_->processPressurePen(samples, settings);
    const TextureBrushPainter painter(samples, settings, request.tileKind, request.grainSeed);

    // 2. The area the stroke can touch.
    ProcessedStrokeBounds dirty =
        dirtyBoundsForDabs(dabs, settings.brushKind == BrushKind::calligraphyPen);
    if (const auto reached = painter.reachBounds()) {
        dirty = unite(dirty, *reached);
    }
    // 3. The grid, counted before anything is listed or allocated.
    const InkTileGrid grid = InkTileGrid::over(dirty, kTileSize);
    if (grid.memoryBytes() > InkTileFrame::kMaxFrameBytes) {
        return InkTileFrame::memoryBudgetExceeded(dirty, request.frameOwnership, grid.memoryBytes(),
                                                  request.sequence, request.strokeId, kTileSize);
    }
    InkTileCanvas canvas(grid);
    InkTileRasterizer rasterizer(canvas, colourOf(request));

    // 4. The steps that draw on the grid.
    const ReachingSteps steps = reachingSteps(painter.steps(), rasterizer);

    // 5. The earlier paint's tiles that no change reaches.
    std::vector<bool> kept(canvas.tileCount(), false);
    if (earlier != nullptr && canShareTilesOf(*earlier, request)) {
        const TextureBrushPainter earlierPainter(
            earlier->request.batch.samples(), earlier->request.settings, earlier->request.tileKind,
            earlier->request.grainSeed);
        kept = keepUnchangedTiles(reachingSteps(earlierPainter.steps(), rasterizer), steps,
                                  earlier->frame, canvas);
    }

    // 6. Every other tile a step reaches, on its own.
    std::vector<std::vector<std::size_t>> stepsOfTile(canvas.tileCount());
    for (std::size_t k = 0; k < steps.steps.size(); ++k) {
        canvas.forEachTileIn(steps.reaches[k], [&](std::size_t tile) {
            if (!kept[tile]) {
                stepsOfTile[tile].push_back(k);
            }
        });
    }
    for (std::size_t tile = 0; tile < stepsOfTile.size(); ++tile) {
        if (stepsOfTile[tile].empty()) {
            continue;
        }
        canvas.paintAfresh(tile);
        rasterizer.clipTo(canvas.tileBox(tile));
        for (const std::size_t k : stepsOfTile[tile]) {
            rasterizer.draw(steps.steps[k]);
        }
    }
    return InkTileFrame(dirty, request.frameOwnership, grid.memoryBytes(), request.sequence,
                        request.strokeId, kTileSize, canvas.takeTiles());
}

}  // namespace corvane
