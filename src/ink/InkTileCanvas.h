#pragma once

#include <cstdint>
#include <vector>

#include "ink/InkTileGrid.h"
#include "ink/ProcessedInkTile.h"

namespace corvane {

// The 256-px tiles of one frame as one drawing target addressed in board pixels. Each drawing
// step is run once over the whole canvas and each pixel lands in the tile that holds it, which
// gives every tile exactly the bytes it would get if it walked the whole stroke on its own.
// New tiles are fully transparent.
class InkTileCanvas {
  public:
    static constexpr std::int64_t kTileSize = 256;

    // Allocates the grid's tiles. The grid must use 256-px tiles and be listable; throws
    // std::out_of_range when it lies so far out that pixel centres are no longer exact doubles.
    explicit InkTileCanvas(const InkTileGrid& grid);

    // The pixel columns and rows the tiles cover: [left, right) x [top, bottom).
    std::int64_t left() const { return left_; }
    std::int64_t top() const { return top_; }
    std::int64_t right() const { return left_ + columns_ * kTileSize; }
    std::int64_t bottom() const { return top_ + rows_ * kTileSize; }

    // The 4 bytes of board pixel (x, y), which must lie on the canvas.
    std::uint8_t* pixel(std::int64_t x, std::int64_t y) {
        const std::int64_t dx = x - left_;
        const std::int64_t dy = y - top_;
        std::uint8_t* tile =
            tiles_[static_cast<std::size_t>((dy / kTileSize) * columns_ + dx / kTileSize)].data();
        return tile + ((dy % kTileSize) * kTileSize + dx % kTileSize) * 4;
    }

    // The tiles in grid order (rows top to bottom, each left to right); the canvas is empty
    // afterwards.
    std::vector<ProcessedInkTile> takeTiles();

  private:
    std::int64_t left_;
    std::int64_t top_;
    std::int64_t columns_;
    std::int64_t rows_;
    std::vector<std::vector<std::uint8_t>> tiles_;
};

}  // namespace corvane
