#pragma once

#include <memory>

#include "ink/InkEngine.h"
#include "ink/TextureTileFrameEngine.h"

namespace corvane {

// Paints pencil, ink-brush and dry-brush strokes into 256-px tiles of premultiplied BGRA.
//
// A frame, step by step:
// 1. The dabs of the stroke from the ink engine, only for their dirty rectangle.
// 2. The area the stroke can touch: that rectangle joined with the area the drawing steps reach
//    (their widths come from maxRadius, so at low pressure or in a taper they reach beyond the
//    dabs).
// 3. The tile grid over that area, counted first: more than 64 MiB of tiles gives the over-budget
//    frame without painting anything or listing a tile.
// 4. Otherwise every drawing step is run once over all the tiles, in the stroke's order, and each
//    pixel lands in the tile that holds it.
// Stateless apart from the engine it holds; every call allocates the tiles of its own frame.
class LoomTextureTileFrameEngine final : public TextureTileFrameEngine {
  public:
    static constexpr std::int64_t kTileSize = 256;

    // `pipeline` is the application's ink engine pipeline; must not be null.
    explicit LoomTextureTileFrameEngine(std::shared_ptr<const InkEngine> pipeline)
        : pipeline_(std::move(pipeline)) {}

    // The request's tile size, contents scale and byte budget are not consulted. Throws what the
    // pipeline throws, std::invalid_argument when the area is not finite, and std::out_of_range
    // for tiles too far out to paint.
    InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request) const override;

  private:
    std::shared_ptr<const InkEngine> pipeline_;
};

}  // namespace corvane
