#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "rendering/canvas/ArgbColor.h"

namespace corvane {

enum class CanvasTextAlign : std::uint8_t { start, center };

// How a text is laid out: always left to right, without a width limit; an explicit line break
// ('\n') starts a new line. The font family is the application's default font.
struct CanvasTextStyle {
    ArgbColor color{0xFF000000u};
    double fontSize = 14.0;  // logical pixels
    int fontWeight = 400;    // 100..900
    // Each line is this multiple of the font size high; the font's ascent and descent are
    // scaled to fill it, so a multiplier of 1.0 packs lines tightly.
    double lineHeight = 1.0;
    CanvasTextAlign align = CanvasTextAlign::start;
};

// A laid-out text: its size in logical pixels (the widest line by the number of lines times
// the line height) and whatever the canvas that made it needs to draw it.
class CanvasTextLayout {
  public:
    // Opaque data of the canvas that laid the text out.
    class Backend {
      public:
        virtual ~Backend() = default;
    };

    CanvasTextLayout(std::string text, CanvasTextStyle style, double width, double height,
                     std::shared_ptr<const Backend> backend = nullptr)
        : text_(std::move(text)),
          style_(style),
          width_(width),
          height_(height),
          backend_(std::move(backend)) {}

    const std::string& text() const { return text_; }
    const CanvasTextStyle& style() const { return style_; }
    double width() const { return width_; }
    double height() const { return height_; }
    const std::shared_ptr<const Backend>& backend() const { return backend_; }

  private:
    std::string text_;
    CanvasTextStyle style_;
    double width_;
    double height_;
    std::shared_ptr<const Backend> backend_;
};

}  // namespace corvane
