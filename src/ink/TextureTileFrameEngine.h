#pragma once

#include "ink/InkTileFrame.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane {

// Paints textured strokes into ink tile frames.
class TextureTileFrameEngine {
  public:
    virtual ~TextureTileFrameEngine() = default;

    // The stroke's tiles, or the over-budget frame; throws when the stroke cannot be tiled (its
    // area is not finite) or its dabs could not be computed.
    virtual InkTileFrame processTextureTileFrame(const TextureTileFrameRequest& request) const = 0;

  protected:
    TextureTileFrameEngine() = default;
    TextureTileFrameEngine(const TextureTileFrameEngine&) = default;
    TextureTileFrameEngine& operator=(const TextureTileFrameEngine&) = default;
};

}  // namespace corvane
