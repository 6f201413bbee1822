/*
 * Flips rectangles between a bottom-up screen space and a top-down channel space whose origin is
 * the first screen's top-left corner.
 */
#include "host/ScreenCoordinates.h"

namespace corvane::host {

ScreenCoordinates::ScreenCoordinates(const Rect& firstScreenFrame)
    : originX_(firstScreenFrame.x), originBottom_(firstScreenFrame.y + firstScreenFrame.height) {}

ScreenCoordinates ScreenCoordinates::forScreens(const std::vector<ScreenDescription>& screens) {
    return ScreenCoordinates(screens.empty() ? Rect{} : screens.front().frame);
}

// With a first screen 900 high at y 0, y 100 and height 200 give 900 - 300 = 600.
Rect ScreenCoordinates::toChannel(const Rect& rect) const {
    return {rect.x - originX_, originBottom_ - (rect.y + rect.height), rect.width, rect.height};
}

Rect ScreenCoordinates::fromChannel(const Rect& rect) const {
    return {rect.x + originX_, originBottom_ - (rect.y + rect.height), rect.width, rect.height};
}

}  // namespace corvane::host
