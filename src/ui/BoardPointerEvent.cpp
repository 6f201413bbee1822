#include "ui/BoardPointerEvent.h"

#include <algorithm>
#include <cmath>

namespace corvane {

InkInputSample BoardPointerEvent::sampleAt(Instant time) const {
    const bool pen = deviceKind == InputDeviceKind::pen;
    // A pen that reports something that is not a number presses not at all.
    const double held = std::isnan(pressure) ? 0.0 : std::clamp(pressure, 0.0, 2.0);
    return InkInputSample(0, position.x(), position.y(), time, pen ? held : 1.0, pen, deviceKind);
}

}  // namespace corvane
