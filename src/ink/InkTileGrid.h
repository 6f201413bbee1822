#pragma once

#include <cstdint>
#include <vector>

#include "ink/InkTileOrigin.h"
#include "ink/ProcessedStrokeBounds.h"

namespace corvane {

// The square tiles that cover a dirty rectangle, counted before any is listed: a finite but huge
// rectangle (a stroke from (0, 0) to (1e9, 1e9)) has about 1.5e13 tiles, which must be refused
// by their count, never by building the list.
//
// Edges snap outwards to the grid of the tile size clamped to 32..512: x0 = snap(floor(left)),
// x1 = snap(ceil(right)), tiles from x0 to x1 inclusive (so an edge exactly on a grid line adds
// one more column or row), the same for y. Counts are exact in 64-bit integers for edges within
// ±2^62 and saturate beyond int64.
class InkTileGrid {
  public:
    // Tile lists longer than this are refused; the texture rasteriser never asks for more than
    // 256 tiles.
    static constexpr std::int64_t kMaxListedTiles = std::int64_t{1} << 20;

    // An empty grid when left >= right or top >= bottom. Throws std::invalid_argument when an
    // edge of any other rectangle is NaN or infinite.
    static InkTileGrid over(const ProcessedStrokeBounds& bounds, std::int64_t tileSize);

    // The tile size the grid uses: the one asked for, clamped to 32..512.
    std::int64_t tileSize() const { return tileSize_; }
    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }
    // columns x rows, saturated at the int64 maximum.
    std::int64_t tileCount() const { return tileCount_; }
    // tileCount x tileSize x tileSize x 4 bytes, saturated at the int64 maximum.
    std::int64_t memoryBytes() const { return memoryBytes_; }

    // The top-left corner of the first tile; only for grids whose tiles can be listed.
    std::int64_t firstX() const { return firstX_; }
    std::int64_t firstY() const { return firstY_; }

    // The origins row by row, top row first, each row left to right. Throws std::length_error
    // for more than kMaxListedTiles tiles and std::out_of_range when the origins do not fit in
    // 64 bits.
    std::vector<InkTileOrigin> origins() const;

  private:
    InkTileGrid() = default;

    std::int64_t tileSize_ = 32;
    std::int64_t columns_ = 0;
    std::int64_t rows_ = 0;
    std::int64_t tileCount_ = 0;
    std::int64_t memoryBytes_ = 0;
    std::int64_t firstX_ = 0;
    std::int64_t firstY_ = 0;
    bool listable_ = true;
};

}  // namespace corvane
