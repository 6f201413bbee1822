#pragma once

#include <cstdint>
#include <vector>

#include "ink/InkTileOrigin.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane::testing {

// The texture rasteriser the slow way, as a check on the engine: one 256-px tile painted on its
// own by walking the whole stroke, every drawing step clipped to the tile. Polygons are filled by
// testing each pixel centre's winding number directly. Premultiplied BGRA bytes, rows top down.
std::vector<std::uint8_t> referenceTexturedTile(const TextureTileFrameRequest& request,
                                                InkTileOrigin origin);

}  // namespace corvane::testing
