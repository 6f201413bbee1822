/*
 * Flips rectangles between two vertical axes about a stored bottom edge, and separately maps
 * device-pixel points to logical ones through the first screen that holds them.
 */
#include "host/window/ScreenCoordinates.h"

namespace corvane::host {

ScreenCoordinates::ScreenCoordinates(const Rect& firstScreenFrame)
    : originX_(firstScreenFrame.x), originBottom_(firstScreenFrame.y + firstScreenFrame.height) {}

ScreenCoordinates ScreenCoordinates::forScreens(const std::vector<ScreenDescription>& screens) {
    return ScreenCoordinates(screens.empty() ? Rect{} : screens.front().frame);
}

// With a first screen 1080 high at y 0, a rectangle at y 100 with height 200 gives 1080 - 300 =
// 780; fromChannel turns that back into 1080 - 980 = 100.
Rect ScreenCoordinates::toChannel(const Rect& rect) const {
    return {rect.x - originX_, originBottom_ - (rect.y + rect.height), rect.width, rect.height};
}

Rect ScreenCoordinates::fromChannel(const Rect& rect) const {
    return {rect.x + originX_, originBottom_ - (rect.y + rect.height), rect.width, rect.height};
}

Point ScreenCoordinates::fromDevicePixels(const std::vector<ScreenDescription>& screens,
                                          Point point) {
    for (const ScreenDescription& screen : screens) {
        // A zero or negative factor counts as 1, which keeps the divisions below defined.
        const double scale = screen.scaleFactor > 0 ? screen.scaleFactor : 1.0;
        const Rect& frame = screen.frame;
        const double x = (point.x - frame.x) / scale;
        const double y = (point.y - frame.y) / scale;
        if (x >= 0 && y >= 0 && x < frame.width && y < frame.height) {
            return {frame.x + x, frame.y + y};
        }
    }
    return point;
}

}  // namespace corvane::host
