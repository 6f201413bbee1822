#pragma once

#include <cstdint>
#include <vector>

#include "ink/InkTileOrigin.h"
#include "ink/TextureTileFrameRequest.h"

namespace corvane::testing {

// How the reference fills the ink brush's ribbon.
enum class ReferencePolygonFill {
    // Each pixel centre whose winding number is not zero (crossings at or left of the centre).
    windingPerCentre,
    // Sorted crossings taken in pairs, centres from the first to the second of a pair included:
    // the even-odd rule, which must give the same pixels for a ribbon that does not overlap
    // itself.
    evenOddPairs,
};

// The texture rasteriser the slow way, as a check on the engine: one 256-px tile painted on its
// own by walking the whole stroke, every drawing step clipped to the tile. Premultiplied BGRA
// bytes, rows top down.
std::vector<std::uint8_t> referenceTexturedTile(
    const TextureTileFrameRequest& request, InkTileOrigin origin,
    ReferencePolygonFill fill = ReferencePolygonFill::windingPerCentre);

}  // namespace corvane::testing
