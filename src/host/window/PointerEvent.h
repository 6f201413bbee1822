#pragma once

namespace corvane::host {

// One mouse or pen event of the session, as the window system reports it.
struct PointerEvent {
    // Where the pointer is, in the window system's screen coordinates (origin top-left).
    double screenX = 0;
    double screenY = 0;
    // From a pressure pen; then pressure (0 to 1, more for a device that overshoots) and tilt
    // (each component -1 to 1) are the pen's.
    bool tabletPoint = false;
    double pressure = 0;
    double tiltX = 0;
    double tiltY = 0;
};

}  // namespace corvane::host
