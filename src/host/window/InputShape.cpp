/*
 * Turns interactive regions in logical pixels into whole device-pixel rectangles and answers hit
 * tests against them. The hit test scales its point by the same ratio and searches the same
 * rectangles, so it cannot disagree with the list that rects() hands out.
 */
#include "host/window/InputShape.h"

#include <algorithm>
#include <cmath>

namespace corvane::host {

namespace {

constexpr double kMinCoordinate = -32768;
constexpr double kMaxCoordinate = 32767;

// Clamps before the cast, because converting a double beyond the range of int is undefined.
int devicePixel(double value) {
    return static_cast<int>(std::clamp(value, kMinCoordinate, kMaxCoordinate));
}

double validRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

}  // namespace

InputShape InputShape::fromRegions(const std::vector<WindowInteractiveRegion>& regions,
                                   double devicePixelRatio) {
    InputShape shape;
    // Keeps the ratio as given, even an unusable one such as 0, so a caller comparing it with the
    // window's ratio finds them equal and need not cut again.
    shape.ratio_ = devicePixelRatio;
    const double ratio = validRatio(devicePixelRatio);
    for (const WindowInteractiveRegion& region : regions) {
        // At ratio 1.5 a region from 1 to 3 becomes floor(1.5) = 1 to ceil(4.5) = 5: pixels 1 to
        // 4, width 4.
        const int left = devicePixel(std::floor(region.left * ratio));
        const int top = devicePixel(std::floor(region.top * ratio));
        const int right = devicePixel(std::ceil(region.right * ratio));
        const int bottom = devicePixel(std::ceil(region.bottom * ratio));
        // A region wholly beyond the coordinate range collapses to nothing at the limit.
        if (left < right && top < bottom) {
            shape.rects_.push_back({left, top, right - left, bottom - top});
        }
    }
    return shape;
}

bool InputShape::containsLocalPoint(double x, double y) const {
    const double ratio = validRatio(ratio_);
    const double px = std::floor(x * ratio);
    const double py = std::floor(y * ratio);
    // The negated form also turns away NaN, for which every comparison is false.
    if (!(px >= kMinCoordinate && px <= kMaxCoordinate && py >= kMinCoordinate &&
          py <= kMaxCoordinate)) {
        return false;
    }
    const int column = static_cast<int>(px);
    const int row = static_cast<int>(py);
    return std::any_of(rects_.begin(), rects_.end(),
                       [column, row](const PixelRect& rect) { return rect.contains(column, row); });
}

}  // namespace corvane::host
