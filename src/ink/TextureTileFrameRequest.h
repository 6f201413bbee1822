#pragma once

#include <cstdint>
#include <string>

#include "ink/InkInputBatch.h"
#include "ink/InkTileFrame.h"
#include "ink/PressurePenSettings.h"
#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

// The textured brushes painted into tiles in the application.
enum class TextureBrushTileKind { pencil = 0, inkBrush = 1, dryBrush = 2 };

// One textured stroke to paint into tiles, as the native ink router asks for it. Plain value.
struct TextureTileFrameRequest {
    std::string strokeId;
    std::int64_t sequence = 0;
    InkInputBatch batch;
    PressurePenSettings settings;
    std::int64_t argbColor = 0;  // 32-bit ARGB, straight alpha
    TextureBrushTileKind tileKind = TextureBrushTileKind::pencil;
    // The router's values; the engine always paints 256-px tiles at scale 1 within 64 MiB.
    std::int64_t tileSize = 256;
    double contentsScale = 1.0;
    std::int64_t maxFrameBytes = InkTileFrame::kMaxFrameBytes;
    // Varies the hashed grain (the number of the native ink frame); 0 picks the fixed sine
    // pattern for pencil and dry brush.
    std::int64_t grainSeed = 0;
    ProcessedStrokeFrameOwnership frameOwnership =
        ProcessedStrokeFrameOwnership::loomSessionNativeFrameCache;
};

}  // namespace corvane
