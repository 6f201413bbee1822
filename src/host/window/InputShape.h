#pragma once

#include <vector>

#include "host/window/HostGeometry.h"
#include "host/window/WindowInteractiveRegion.h"

namespace corvane::host {

// The part of the overlay that takes clicks in pointer mode: the union of the interactive
// regions, each rounded outward to whole device pixels. The window system cuts the same pixels
// as the window's input shape, so the hit rule and the clicks that really arrive agree, edges
// included: a region from 0 to 100 takes pixels 0 to 99.
class InputShape {
  public:
    InputShape() = default;
    // Pixels are device pixels of the window: logical pixels times `devicePixelRatio`,
    // limited to the 16-bit coordinates of the window system.
    static InputShape fromRegions(const std::vector<WindowInteractiveRegion>& regions,
                                  double devicePixelRatio);

    const std::vector<PixelRect>& rects() const { return rects_; }
    // The ratio the shape was cut for.
    double devicePixelRatio() const { return ratio_; }
    // Whether the pixel under a point, in logical pixels from the window's top-left corner,
    // belongs to the shape.
    bool containsLocalPoint(double x, double y) const;

    bool operator==(const InputShape&) const = default;

  private:
    std::vector<PixelRect> rects_;
    double ratio_ = 1;
};

}  // namespace corvane::host
