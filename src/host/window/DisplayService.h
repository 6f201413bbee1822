#pragma once

#include "host/window/ScreenSource.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// Describes the attached screens to the App, in the channel's coordinates. Keeps no state:
// every answer is read afresh from the screen source.
class DisplayService {
  public:
    explicit DisplayService(const ScreenSource& screens) : screens_(&screens) {}

    // One map per screen in the window system's order: "id", "nativeDisplayId", "name", the
    // frame and the visible frame, "scaleFactor" and "primary".
    toolkit::List displayTopology() const;
    // The smallest rectangle holding every screen's frame; zeros (integers) without screens.
    toolkit::Map virtualDesktopBounds() const;

  private:
    const ScreenSource* screens_;
};

}  // namespace corvane::host
