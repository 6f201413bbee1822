/*
 * Drops scrolling first, then merges the valuators an event carries into the device's remembered
 * values, and scales pressure and tilt from those. The ranges come from setDevice, which has to
 * run before a pen's events for translate to report them as pen events. A value or range that
 * cannot be scaled gives 0.
 */
#include "host/linux/X11PointerTranslator.h"

#include <algorithm>
#include <cmath>

namespace corvane::host {

namespace {

// Buttons 4 to 7 are the vertical and horizontal wheel.
bool isWheelButton(int button) {
    return button >= 4 && button <= 7;
}

// Place within the range: 512 on an axis from 0 to 2048 gives 0.25. The negated test also catches
// a NaN bound.
double fraction(const ValuatorAxis& axis, double value) {
    if (!(axis.max > axis.min) || !std::isfinite(value)) {
        return 0;
    }
    return (value - axis.min) / (axis.max - axis.min);
}

// -1 to 1 with 0 in place: tilt ranges are often lopsided (-64 to 63).
double signedFraction(const ValuatorAxis& axis, double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // Each side is scaled by its own end: with -64 to 63, 63 gives 1 and -32 gives -0.5.
    if (value >= 0) {
        return axis.max > 0 ? std::min(value / axis.max, 1.0) : 0.0;
    }
    return axis.min < 0 ? std::max(-value / axis.min, -1.0) : 0.0;
}

}  // namespace

void X11PointerTranslator::setDevice(int deviceId, PointerDeviceAxes axes) {
    // Starts with no remembered values, so old readings are never scaled by new ranges.
    devices_[deviceId] = Device{std::move(axes), {}};
}

std::optional<PointerEvent> X11PointerTranslator::translate(const RawPointerEvent& event) {
    if (event.kind != RawPointerEvent::Kind::motion && isWheelButton(event.button)) {
        return std::nullopt;
    }
    Device& device = devices_[event.deviceId];
    // all_of is true for an empty list, so motion without valuators needs the explicit test to get
    // through.
    if (event.kind == RawPointerEvent::Kind::motion && !event.valuators.empty() &&
        std::all_of(event.valuators.begin(), event.valuators.end(), [&](const auto& valuator) {
            return device.axes.scroll.contains(valuator.first);
        })) {
        return std::nullopt;
    }
    for (const auto& [number, value] : event.valuators) {
        device.latest[number] = value;
    }
    PointerEvent result;
    const PointerDeviceAxes& axes = device.axes;
    if (!axes.pressure) {
        return result;
    }
    const auto latest = [&](const ValuatorAxis& axis) {
        const auto found = device.latest.find(axis.number);
        return found != device.latest.end() ? found->second : 0.0;
    };
    result.tabletPoint = true;
    result.pressure = fraction(*axes.pressure, latest(*axes.pressure));
    if (axes.tiltX) {
        result.tiltX = signedFraction(*axes.tiltX, latest(*axes.tiltX));
    }
    if (axes.tiltY) {
        result.tiltY = signedFraction(*axes.tiltY, latest(*axes.tiltY));
    }
    return result;
}

}  // namespace corvane::host
