#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ink/PressurePenSettings.h"
#include "ink/ProcessedInkDab.h"
#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

// Packs the dabs of one stroke into a processed stroke frame: one command whose kind, blend
// mode, cap, join and opacity follow the brush kind, and the dirty rectangle of the dabs. Both
// engines build their frames here; the tile rasteriser uses the rectangle. Engines never pass an
// ownership, so their frames belong to the session's cache.
ProcessedStrokeFrame buildProcessedPressurePenFrame(
    std::int64_t argbColor, std::vector<ProcessedInkDab> dabs, std::int64_t sequence,
    const PressurePenSettings& settings, std::string strokeId,
    ProcessedStrokeFrameOwnership frameOwnership =
        ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache);

// The rectangle the dabs' footprints cover, with a 1 px margin on every side; (0, 0, 0, 0) for
// no dabs. A calligraphy stroke of two or more dabs is a nib segment along each dab's rotation.
// A NaN position or size makes the edges it reaches NaN instead of being skipped.
ProcessedStrokeBounds dirtyBoundsForDabs(std::span<const ProcessedInkDab> dabs, bool calligraphy);

}  // namespace corvane
