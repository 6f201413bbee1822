/*
 * Converts captured pointer events into "input:sample" maps and hands them to the window's send
 * hook. The start call hooks emitSample to the capture, which then runs once per event: it places
 * the point in the window, normalizes pressure and tilt, stamps the sample and sends it. The
 * running flag pairs each start of the capture with one stop, so repeated calls do nothing.
 */
#include "host/window/MacOSNativeInputMonitor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace corvane::host {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

MacOSNativeInputMonitor::MacOSNativeInputMonitor(bool enabled, PointerCapture& capture,
                                                 Clock wallClock, Window window)
    : enabled_(enabled),
      capture_(capture),
      wallClock_(std::move(wallClock)),
      window_(std::move(window)) {}

MacOSNativeInputMonitor::~MacOSNativeInputMonitor() {
    // The capture's callback holds a plain `this`, so it must end before the members go.
    stop();
}

void MacOSNativeInputMonitor::startIfEnabled() {
    if (!enabled_ || running_) {
        return;
    }
    if (window_.inputPermissionRequired()) {
        window_.send(
            toolkit::Map{{"type", "input:permissionRequired"}, {"reason", "permissionRequired"}});
    }
    running_ = true;
    capture_.start([this](const PointerEvent& event) { emitSample(event); });
}

void MacOSNativeInputMonitor::stop() {
    if (running_) {
        capture_.stop();
        running_ = false;
    }
}

void MacOSNativeInputMonitor::emitSample(const PointerEvent& event) {
    const BoardLogicalPoint point = window_.boardLogicalPoint(event.screenX, event.screenY);
    // Dropped before the sequence number is raised, so a point that cannot be placed leaves no gap
    // in the numbering.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return;
    }
    ++sequence_;
    // NaN fails the comparison and becomes 0, as a negative pressure does.
    double pressure = event.pressure > 0 ? event.pressure : 0.0;
    pressure = std::min(pressure, 1.0);
    // A pen at 0.4 reports 0.4 and true; a pen at 0, like any mouse, reports 1.0 and false.
    const bool pressureAvailable = event.tabletPoint && pressure > 0;
    const double tiltX = event.tabletPoint ? finiteOrZero(event.tiltX) : 0.0;
    const double tiltY = event.tabletPoint ? finiteOrZero(event.tiltY) : 0.0;
    // The App drops a sample older than the one before it, so a wall clock stepped back must not
    // show in the stamps: they hold still until the clock catches up.
    lastTimestampMicros_ = std::max(lastTimestampMicros_, epochMicros(wallClock_()));

    toolkit::Map sample{
        {"type", "input:sample"},
        {"pointerId", 1},
        {"sequence", sequence_},
        {"x", point.x},
        {"y", point.y},
        {"timestampMicros", lastTimestampMicros_},
        {"pressure", pressureAvailable ? pressure : 1.0},
        {"pressureAvailable", pressureAvailable},
        {"deviceKind", event.tabletPoint ? "pen" : "mouse"},
        {"source", window_.receivesPointAt(event.screenX, event.screenY) ? "local" : "global"}};
    // The tilt and azimuth keys are absent when both tilts are zero, as for a mouse. The azimuth
    // is in radians: tiltX 0 with tiltY 0.5 gives about 1.57.
    if (tiltX != 0 || tiltY != 0) {
        sample.set("tiltAvailable", true);
        sample.set("tiltX", tiltX);
        sample.set("tiltY", tiltY);
        sample.set("azimuthAvailable", true);
        sample.set("azimuth", std::atan2(tiltY, tiltX));
    }
    window_.send(sample);
}

}  // namespace corvane::host
