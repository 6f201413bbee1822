/*
 * Turns the screen source's descriptions into the values the App receives: a list with one map per
 * screen, and one rectangle around all of them. Both methods fetch the screens anew and build the
 * ScreenCoordinates from that same list, so all numbers of one answer rest on one conversion. In
 * the converted rectangles y is the bottom edge and y + height the top.
 */
#include "host/window/DisplayService.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/window/ScreenCoordinates.h"

namespace corvane::host {

toolkit::List DisplayService::displayTopology() const {
    const auto screens = screens_->screens();
    const auto coordinates = ScreenCoordinates::forScreens(screens);
    const auto main = screens_->mainScreenIndex();
    toolkit::List displays;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const ScreenDescription& screen = screens[index];
        // Without a display number the position in the list stands in, so the first such screen at
        // index 0 gets "screen-0", while its fallback name counts from one: "Display 1".
        const auto number = screen.displayNumber ? static_cast<std::int64_t>(*screen.displayNumber)
                                                 : static_cast<std::int64_t>(index);
        const Rect frame = coordinates.toChannel(screen.frame);
        const Rect visible = coordinates.toChannel(screen.visibleFrame);
        displays.emplace_back(toolkit::Map{
            {"id", "screen-" + std::to_string(number)},
            {"nativeDisplayId", number},
            {"name", screen.name.empty() ? "Display " + std::to_string(index + 1) : screen.name},
            {"x", frame.x},
            {"y", frame.y},
            {"width", frame.width},
            {"height", frame.height},
            {"visibleX", visible.x},
            {"visibleY", visible.y},
            {"visibleWidth", visible.width},
            {"visibleHeight", visible.height},
            {"scaleFactor", screen.scaleFactor},
            {"primary", main == index},
        });
    }
    return displays;
}

toolkit::Map DisplayService::virtualDesktopBounds() const {
    const auto screens = screens_->screens();
    // front() below needs at least one screen.
    if (screens.empty()) {
        return {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}};
    }
    const auto coordinates = ScreenCoordinates::forScreens(screens);
    // Starting from a real frame instead of zeros keeps the origin out of the result when no
    // screen touches it. Frames spanning x 0 to 1920 and -1280 to 0 give x -1280, right 1920 and
    // width 3200.
    Rect bounds = coordinates.toChannel(screens.front().frame);
    double right = bounds.x + bounds.width;
    double top = bounds.y + bounds.height;
    for (const ScreenDescription& screen : screens) {
        const Rect frame = coordinates.toChannel(screen.frame);
        bounds.x = std::min(bounds.x, frame.x);
        bounds.y = std::min(bounds.y, frame.y);
        right = std::max(right, frame.x + frame.width);
        top = std::max(top, frame.y + frame.height);
    }
    return {
        {"x", bounds.x}, {"y", bounds.y}, {"width", right - bounds.x}, {"height", top - bounds.y}};
}

}  // namespace corvane::host
