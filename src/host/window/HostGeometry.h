#pragma once

namespace corvane::host {

// A point or rectangle in the toolkit's global logical pixels: origin at the top-left corner of
// the virtual desktop, y growing downwards. The channel's coordinates (y upwards) are converted
// by ScreenCoordinates.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

// Whole pixels, as windows are placed and input shapes are cut: the pixels x <= px < x + width
// and y <= py < y + height.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const {
        return px >= x && py >= y && px - x < width && py - y < height;
    }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace corvane::host
