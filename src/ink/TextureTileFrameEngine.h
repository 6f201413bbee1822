#pragma once

#include "ink/InkTileFrame.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane {

// A tile frame with the request that painted it.
struct PaintedTextureTileFrame {
    TextureTileFrameRequest request;
    InkTileFrame frame;
};

// Paints textured strokes into ink tile frames.
class TextureTileFrameEngine {
  public:
    virtual ~TextureTileFrameEngine() = default;

    // The stroke's tiles, or the over-budget frame; throws when the stroke cannot be tiled (its
    // area is not finite) or its dabs could not be computed. `earlier`, when given, is what this
    // engine painted for an earlier request of the stroke: its tiles the changes cannot reach
    // may be shared instead of painted again.
    virtual InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request,
                                                 const PaintedTextureTileFrame* earlier) const = 0;

    InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request) const {
        return processTextureTileFrame(request, nullptr);
    }

  protected:
    TextureTileFrameEngine() = default;
    TextureTileFrameEngine(const TextureTileFrameEngine&) = default;
    TextureTileFrameEngine& operator=(const TextureTileFrameEngine&) = default;
};

}  // namespace corvane
