/*
 * Gathers the tiles of one frame, where each grid slot is painted afresh, kept from an earlier
 * frame or left untouched. Two parallel lists record that choice, and choosing one for a slot
 * clears the other. A slot must be given pixels with paintAfresh() before anything is drawn in it;
 * takeTiles() comes last, since it empties both lists.
 */
#include "ink/InkTileCanvas.h"

#include <memory>
#include <stdexcept>

namespace corvane {

namespace {

// Beyond 2^52 a pixel's centre (x + 0.5) is no longer a double.
constexpr std::int64_t kExactCoordinate = std::int64_t{1} << 52;
constexpr std::size_t kTileBytes =
    static_cast<std::size_t>(InkTileCanvas::kTileSize * InkTileCanvas::kTileSize * 4);

// One transparent tile's bytes for every tile nothing is drawn on; never written.
const std::shared_ptr<const std::vector<std::uint8_t>>& transparentPixels() {
    static const auto pixels = std::make_shared<const std::vector<std::uint8_t>>(kTileBytes, 0);
    return pixels;
}

}  // namespace

InkTileCanvas::InkTileCanvas(const InkTileGrid& grid)
    : left_(grid.firstX()), top_(grid.firstY()), columns_(grid.columns()), rows_(grid.rows()) {
    if (grid.tileSize() != kTileSize) {
        throw std::invalid_argument("The ink tile canvas paints 256-px tiles.");
    }
    // Refuses grids it cannot list before anything is allocated.
    const std::size_t count = grid.origins().size();
    if (left_ < -kExactCoordinate || top_ < -kExactCoordinate || right() > kExactCoordinate ||
        bottom() > kExactCoordinate) {
        throw std::out_of_range("Ink tiles this far out cannot be painted exactly.");
    }
    painted_.resize(count);
    kept_.resize(count);
}

InkTileOrigin InkTileCanvas::origin(std::size_t index) const {
    const auto i = static_cast<std::int64_t>(index);
    // With 3 columns, index 4 is column 1 of row 1, so its corner is (left + 256, top + 256).
    return {left_ + (i % columns_) * kTileSize, top_ + (i / columns_) * kTileSize};
}

InkPixelBox InkTileCanvas::tileBox(std::size_t index) const {
    const InkTileOrigin corner = origin(index);
    return {corner.x, corner.y, corner.x + kTileSize - 1, corner.y + kTileSize - 1};
}

void InkTileCanvas::paintAfresh(std::size_t index) {
    kept_[index].reset();
    // Calling this again for the same tile wipes what was drawn on it.
    painted_[index].assign(kTileBytes, std::uint8_t{0});
}

void InkTileCanvas::keep(std::size_t index, const ProcessedInkTile& tile) {
    // Assigning a new vector lets go of the old pixels' memory, which clear() would hold on to.
    // The empty entry also tells takeTiles() to look at the kept tile.
    painted_[index] = std::vector<std::uint8_t>();
    kept_[index] = tile;
}

std::vector<ProcessedInkTile> InkTileCanvas::takeTiles() {
    std::vector<ProcessedInkTile> tiles;
    tiles.reserve(painted_.size());
    for (std::size_t i = 0; i < painted_.size(); ++i) {
        const InkTileOrigin corner = origin(i);
        // A painted slot has kTileBytes bytes, so an empty vector can only mean that it was not
        // painted.
        if (!painted_[i].empty()) {
            tiles.emplace_back(corner.x, corner.y, kTileSize, kTileSize, kTileSize * 4,
                               std::move(painted_[i]));
        } else if (kept_[i]) {
            tiles.push_back(std::move(*kept_[i]));
        } else {
            tiles.emplace_back(corner.x, corner.y, kTileSize, kTileSize, kTileSize * 4,
                               transparentPixels());
        }
    }
    painted_.clear();
    kept_.clear();
    return tiles;
}

}  // namespace corvane
