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
// 4. The drawing steps, each with the pixels it can reach; steps that draw nothing on the grid
//    are left out.
// 5. With an earlier paint of the stroke in the same colour, the steps of both paints are
//    compared: a tile that no step present in only one of them reaches keeps the earlier tile
//    (shared, not copied). While a stroke is drawn, each submission adds or moves samples at its
//    end, so only the tiles there are painted again.
// 6. Every other tile that a step reaches is painted on its own from transparent, with the steps
//    that reach it in the stroke's order; the tiles no step reaches share one transparent tile.
// Painting a tile on its own gives it the very bytes a paint of the whole stroke would give it.
// Stateless apart from the engine it holds.
class LoomTextureTileFrameEngine final : public TextureTileFrameEngine {
  public:
    static constexpr std::int64_t kTileSize = 256;

    // `pipeline` is the application's ink engine pipeline; must not be null.
    explicit LoomTextureTileFrameEngine(std::shared_ptr<const InkEngine> pipeline)
        : pipeline_(std::move(pipeline)) {}

    // The request's tile size, contents scale and byte budget are not consulted. Throws what the
    // pipeline throws, std::invalid_argument when the area is not finite, and std::out_of_range
    // for tiles too far out to paint.
    InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request,
                                         const PaintedTextureTileFrame* earlier) const override;
    using TextureTileFrameEngine::processTextureTileFrame;

  private:
    std::shared_ptr<const InkEngine> pipeline_;
};

}  // namespace corvane
