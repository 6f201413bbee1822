#pragma once

#include <vector>

#include "host/window/HostGeometry.h"
#include "host/window/ScreenSource.h"

namespace corvane::host {

// The channel's screen coordinates have their origin at the bottom-left corner of the first
// screen and y growing upwards; the toolkit's have theirs at the top-left of the virtual desktop
// and y growing downwards. Converting a rectangle flips it about the first screen's bottom edge,
// so converting there and back gives the rectangle unchanged.
class ScreenCoordinates {
  public:
    explicit ScreenCoordinates(const Rect& firstScreenFrame);
    // From the first of `screens`; without screens the two systems share the top-left origin.
    static ScreenCoordinates forScreens(const std::vector<ScreenDescription>& screens);

    Rect toChannel(const Rect& rect) const;
    Rect fromChannel(const Rect& rect) const;

    // A point in the window system's device pixels in the toolkit's logical pixels: each screen
    // keeps its top-left corner and shrinks by its own scale factor. A point on no screen is
    // taken as it is.
    static Point fromDevicePixels(const std::vector<ScreenDescription>& screens, Point point);

  private:
    double originX_;
    double originBottom_;
};

}  // namespace corvane::host
