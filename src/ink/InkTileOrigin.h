#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

// The top-left corner of an ink tile, in board logical pixels. Immutable value.
struct InkTileOrigin {
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const InkTileOrigin&, const InkTileOrigin&) = default;

    // "InkTileOrigin(x, y)".
    std::string toString() const {
        return "InkTileOrigin(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
};

}  // namespace corvane

template <>
struct std::hash<corvane::InkTileOrigin> {
    std::size_t operator()(const corvane::InkTileOrigin& origin) const noexcept {
        const std::size_t hx = std::hash<std::int64_t>{}(origin.x);
        const std::size_t hy = std::hash<std::int64_t>{}(origin.y);
        return hx ^ (hy + 0x9E3779B97F4A7C15ULL + (hx << 6) + (hx >> 2));
    }
};
