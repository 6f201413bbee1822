#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ink/InkTileOrigin.h"

namespace corvane {

// Premultiplied BGRA, 4 bytes per pixel (blue, green, red, alpha), rows top to bottom.
enum class InkTilePixelFormat { premultipliedBgra8888 };

// "PremultipliedBgra8888", as the frame maps carry it.
std::string_view inkTilePixelFormatName(InkTilePixelFormat format);

// One square of painted ink pixels on the board. Owns its bytes: nothing the caller does to the
// bytes it gave, or to a copy it took, changes the tile. Immutable, so copies share the bytes.
class ProcessedInkTile {
  public:
    // Copies the bytes.
    ProcessedInkTile(std::int64_t originX, std::int64_t originY, std::int64_t width,
                     std::int64_t height, std::int64_t strideBytes,
                     std::span<const std::uint8_t> pixels)
        : ProcessedInkTile(originX, originY, width, height, strideBytes,
                           std::vector<std::uint8_t>(pixels.begin(), pixels.end())) {}
    // Takes the buffer over, so a painted tile is never copied.
    ProcessedInkTile(std::int64_t originX, std::int64_t originY, std::int64_t width,
                     std::int64_t height, std::int64_t strideBytes,
                     std::vector<std::uint8_t>&& pixels)
        : ProcessedInkTile(originX, originY, width, height, strideBytes,
                           std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels))) {}
    // Shares bytes nobody writes any more (must not be null).
    ProcessedInkTile(std::int64_t originX, std::int64_t originY, std::int64_t width,
                     std::int64_t height, std::int64_t strideBytes,
                     std::shared_ptr<const std::vector<std::uint8_t>> pixels)
        : originX_(originX),
          originY_(originY),
          width_(width),
          height_(height),
          strideBytes_(strideBytes),
          pixels_(std::move(pixels)) {}

    std::int64_t originX() const { return originX_; }
    std::int64_t originY() const { return originY_; }
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    std::int64_t strideBytes() const { return strideBytes_; }
    InkTilePixelFormat pixelFormat() const { return InkTilePixelFormat::premultipliedBgra8888; }
    // A fresh copy of the pixel bytes, for a receiver that keeps them.
    std::vector<std::uint8_t> pixels() const { return *pixels_; }
    // The pixel bytes without a copy, valid as long as the tile or a copy of it.
    std::span<const std::uint8_t> pixelView() const { return *pixels_; }
    std::int64_t byteLength() const { return static_cast<std::int64_t>(pixels_->size()); }
    // Whether both tiles hold the very same bytes (not a copy of them).
    bool sharesPixelsWith(const ProcessedInkTile& other) const { return pixels_ == other.pixels_; }

    // width x 4, saturated instead of overflowing.
    std::int64_t minimumStrideBytes() const;
    InkTileOrigin origin() const { return {originX_, originY_}; }

    // The contract codes the tile breaks, sorted and distinct; empty when it keeps the contract.
    // Never throws (apart from running out of memory).
    std::vector<std::string> validateContract() const;

  private:
    std::int64_t originX_;
    std::int64_t originY_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t strideBytes_;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
};

}  // namespace corvane
