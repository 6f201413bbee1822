#pragma once

#include <cstdint>

namespace corvane {

// An sRGB colour with straight alpha as one 32-bit ARGB value (alpha in the top byte). Painting
// works with these; tool styles keep their colour in a wider integer (see `fromStyleValue`).
class ArgbColor {
  public:
    constexpr ArgbColor() = default;
    constexpr explicit ArgbColor(std::uint32_t argb) : argb_(argb) {}

    // A tool style's colour: only the low 32 bits are a colour, whatever a file put above them.
    static constexpr ArgbColor fromStyleValue(std::int64_t value) {
        return ArgbColor(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
    }

    constexpr std::uint32_t value() const { return argb_; }
    constexpr std::uint8_t alpha() const { return static_cast<std::uint8_t>(argb_ >> 24); }
    constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(argb_ >> 16); }
    constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(argb_ >> 8); }
    constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(argb_); }

    constexpr ArgbColor withAlpha(std::uint8_t alpha) const {
        return ArgbColor((argb_ & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24));
    }

    friend constexpr bool operator==(ArgbColor, ArgbColor) = default;

  private:
    std::uint32_t argb_ = 0;
};

}  // namespace corvane
