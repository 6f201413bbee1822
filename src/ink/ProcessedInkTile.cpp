#include "ink/ProcessedInkTile.h"

#include <algorithm>
#include <limits>

namespace corvane {

std::string_view inkTilePixelFormatName(InkTilePixelFormat) {
    return "PremultipliedBgra8888";
}

std::int64_t ProcessedInkTile::minimumStrideBytes() const {
    std::int64_t stride = 0;
    if (__builtin_mul_overflow(width_, std::int64_t{4}, &stride)) {
        return width_ < 0 ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    }
    return stride;
}

std::vector<std::string> ProcessedInkTile::validateContract() const {
    std::vector<std::string> codes;
    if (width_ < 1 || height_ < 1) {
        codes.emplace_back("invalid_tile_dimensions");
    }
    // A row wider than 64 bits can count is wider than any stride, which the saturated
    // minimum alone would let pass when the stride is the largest there is.
    std::int64_t rowBytes = 0;
    if (__builtin_mul_overflow(width_, std::int64_t{4}, &rowBytes) ? width_ > 0
                                                                   : strideBytes_ < rowBytes) {
        codes.emplace_back("invalid_tile_stride");
    }
    // A product that overflows cannot equal the number of bytes there are.
    std::int64_t expectedBytes = 0;
    if (__builtin_mul_overflow(strideBytes_, height_, &expectedBytes) ||
        expectedBytes != byteLength()) {
        codes.emplace_back("invalid_tile_byte_length");
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace corvane
