/*
 * Turns a dirty rectangle into a number of square tiles and their memory, and only on request into
 * a list of origins. `over` clamps the tile size, measures each axis with `spanOf` and multiplies
 * the two counts with saturation, so the totals are known before anything is allocated. `origins`
 * then walks the grid from the stored first corner, and refuses grids that are too long or were
 * measured only approximately.
 */
#include "ink/InkTileGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace corvane {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
// Integral edges up to this size convert to int64 and snap exactly.
constexpr double kExactEdge = 4611686018427387904.0;   // 2^62
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

// The first and last tile index along one axis.
struct AxisSpan {
    std::int64_t first = 0;
    std::int64_t count = 0;
    bool exact = true;  // false: the edges were too far out to snap in integers
    double approximateCount = 0.0;
};

// Rounds towards minus infinity, where C++ division truncates towards zero: -1 / 32 gives 0 with a
// remainder, so the result becomes -1 and tiles left of or above the origin keep their own index.
// The divisor must be positive.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) {
        --quotient;
    }
    return quotient;
}

AxisSpan spanOf(double low, double high, std::int64_t tileSize) {
    const double first = std::floor(low);
    const double last = std::ceil(high);
    AxisSpan span;
    if (std::abs(first) <= kExactEdge && std::abs(last) <= kExactEdge) {
        // With edges 10.2 and 64 and size 32, the rounded edges 10 and 64 fall in tiles 0 and 2,
        // so the count is 3.
        span.first = floorDivide(static_cast<std::int64_t>(first), tileSize);
        span.count = floorDivide(static_cast<std::int64_t>(last), tileSize) - span.first + 1;
        span.approximateCount = static_cast<double>(span.count);
        return span;
    }
    const auto size = static_cast<double>(tileSize);
    span.exact = false;
    span.approximateCount = std::floor(last / size) - std::floor(first / size) + 1.0;
    // Converting a double of 2^63 or more to int64 is undefined, so the limit is tested before the
    // cast.
    span.count = span.approximateCount >= kInt64Limit
                     ? kInt64Max
                     : static_cast<std::int64_t>(std::max(span.approximateCount, 0.0));
    return span;
}

std::int64_t saturatingProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kInt64Max : product;
}

}  // namespace

InkTileGrid InkTileGrid::over(const ProcessedStrokeBounds& bounds, std::int64_t tileSize) {
    InkTileGrid grid;
    grid.tileSize_ = std::clamp<std::int64_t>(tileSize, 32, 512);
    // A NaN edge makes its comparison false, so it cannot by itself pass for an empty rectangle;
    // the finite check below throws for it.
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) {
        return grid;
    }
    for (const double edge : {bounds.left, bounds.top, bounds.right, bounds.bottom}) {
        if (!std::isfinite(edge)) {
            throw std::invalid_argument("The tile grid needs a finite dirty rectangle.");
        }
    }
    const AxisSpan columns = spanOf(bounds.left, bounds.right, grid.tileSize_);
    const AxisSpan rows = spanOf(bounds.top, bounds.bottom, grid.tileSize_);
    grid.columns_ = columns.count;
    grid.rows_ = rows.count;
    grid.listable_ = columns.exact && rows.exact;
    if (grid.listable_) {
        grid.tileCount_ = saturatingProduct(columns.count, rows.count);
        grid.firstX_ = columns.first * grid.tileSize_;
        grid.firstY_ = rows.first * grid.tileSize_;
    } else {
        const double count = columns.approximateCount * rows.approximateCount;
        grid.tileCount_ = count >= kInt64Limit ? kInt64Max : static_cast<std::int64_t>(count);
    }
    grid.memoryBytes_ = saturatingProduct(
        grid.tileCount_, saturatingProduct(grid.tileSize_ * grid.tileSize_, std::int64_t{4}));
    return grid;
}

std::vector<InkTileOrigin> InkTileGrid::origins() const {
    // Refused before `reserve`, which would otherwise ask for memory for the whole count.
    if (tileCount_ > kMaxListedTiles) {
        throw std::length_error("Too many ink tiles to list.");
    }
    if (!listable_) {
        throw std::out_of_range("Ink tile origins beyond the 64-bit range.");
    }
    std::vector<InkTileOrigin> list;
    list.reserve(static_cast<std::size_t>(tileCount_));
    for (std::int64_t row = 0; row < rows_; ++row) {
        for (std::int64_t column = 0; column < columns_; ++column) {
            list.push_back({firstX_ + column * tileSize_, firstY_ + row * tileSize_});
        }
    }
    return list;
}

}  // namespace corvane
