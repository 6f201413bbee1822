#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ink/InkTileGrid.h"
#include "ink/ProcessedInkTile.h"

namespace corvane {

// Board pixel columns and rows, both ends included.
struct InkPixelBox {
    std::int64_t firstColumn = 0;
    std::int64_t firstRow = 0;
    std::int64_t lastColumn = -1;
    std::int64_t lastRow = -1;
};

// The 256-px tiles of one frame as one drawing target addressed in board pixels. A drawing step
// may be run over the whole canvas or over one tile at a time: each pixel lands in the tile that
// holds it and gets the same bytes either way.
//
// Tiles are allocated only when asked to be painted; a tile may instead keep an earlier frame's
// tile (shared, not copied), and the others are handed out as one shared transparent tile, so an
// untouched part of a stroke's grid costs no memory and no zeroing.
class InkTileCanvas {
  public:
    static constexpr std::int64_t kTileSize = 256;

    // The grid must use 256-px tiles and be listable; throws std::out_of_range when it lies so
    // far out that pixel centres are no longer exact doubles. Allocates no tile.
    explicit InkTileCanvas(const InkTileGrid& grid);

    // The pixel columns and rows the tiles cover: [left, right) x [top, bottom).
    std::int64_t left() const { return left_; }
    std::int64_t top() const { return top_; }
    std::int64_t right() const { return left_ + columns_ * kTileSize; }
    std::int64_t bottom() const { return top_ + rows_ * kTileSize; }
    InkPixelBox box() const { return {left_, top_, right() - 1, bottom() - 1}; }

    // Tiles are numbered in grid order (rows top to bottom, each left to right).
    std::size_t tileCount() const { return painted_.size(); }
    InkTileOrigin origin(std::size_t index) const;
    InkPixelBox tileBox(std::size_t index) const;
    // The tiles the pixels of `box` (on the canvas) fall in.
    template <class Visit>
    void forEachTileIn(const InkPixelBox& box, const Visit& visit) const {
        for (std::int64_t row = (box.firstRow - top_) / kTileSize;
             row <= (box.lastRow - top_) / kTileSize; ++row) {
            for (std::int64_t column = (box.firstColumn - left_) / kTileSize;
                 column <= (box.lastColumn - left_) / kTileSize; ++column) {
                visit(static_cast<std::size_t>(row * columns_ + column));
            }
        }
    }

    // Gives tile `index` fresh transparent pixels to paint.
    void paintAfresh(std::size_t index);
    // Lets tile `index` be `tile`, an earlier frame's tile at the same origin and of the same
    // size.
    void keep(std::size_t index, const ProcessedInkTile& tile);

    // The 4 bytes of board pixel (x, y), which must lie in a tile being painted afresh.
    std::uint8_t* pixel(std::int64_t x, std::int64_t y) {
        const std::int64_t dx = x - left_;
        const std::int64_t dy = y - top_;
        std::uint8_t* tile =
            painted_[static_cast<std::size_t>((dy / kTileSize) * columns_ + dx / kTileSize)].data();
        return tile + ((dy % kTileSize) * kTileSize + dx % kTileSize) * 4;
    }

    // The tiles in grid order; the canvas is empty afterwards.
    std::vector<ProcessedInkTile> takeTiles();

  private:
    std::int64_t left_;
    std::int64_t top_;
    std::int64_t columns_;
    std::int64_t rows_;
    std::vector<std::vector<std::uint8_t>> painted_;  // empty: not painted
    std::vector<std::optional<ProcessedInkTile>> kept_;
};

}  // namespace corvane
