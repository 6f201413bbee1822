#include "ink/InkTileCanvas.h"

#include <stdexcept>

namespace corvane {

namespace {

// Beyond 2^52 a pixel's centre (x + 0.5) is no longer a double.
constexpr std::int64_t kExactCoordinate = std::int64_t{1} << 52;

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
    tiles_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        tiles_.emplace_back(static_cast<std::size_t>(kTileSize * kTileSize * 4), std::uint8_t{0});
    }
}

std::vector<ProcessedInkTile> InkTileCanvas::takeTiles() {
    std::vector<ProcessedInkTile> tiles;
    tiles.reserve(tiles_.size());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        tiles.emplace_back(left_ + (index % columns_) * kTileSize,
                           top_ + (index / columns_) * kTileSize, kTileSize, kTileSize,
                           kTileSize * 4, std::move(tiles_[i]));
    }
    tiles_.clear();
    return tiles;
}

}  // namespace corvane
