/*
 * Parses an "input:sample" map into a checked event and converts it to the board's ink sample.
 * Type, position and time are required, and an unreadable one refuses the whole event. The other
 * fields fall back to defaults or stay absent, and pressure, tilt and azimuth count only when
 * their availability flag reads true.
 */
#include "platform/NativeInputSampleEvent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ChannelValue.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

InputDeviceKind deviceKindFromName(const std::string& name) {
    if (name == "pen" || name == "stylus" || name == "tablet") {
        return InputDeviceKind::pen;
    }
    if (name == "touch" || name == "trackpad") {
        return InputDeviceKind::touch;
    }
    // Unknown, missing or differently cased names count as a mouse.
    return InputDeviceKind::mouse;
}

bool readBool(const Map& map, std::string_view key) {
    return channel_value::boolean(map.get(key)).value_or(false);
}

// A pressure that is not a number counts as above the range.
double clampedPressure(double pressure) {
    // NaN needs its own test because clamp would return it unchanged; 1.7 becomes 1.0 and -0.2
    // becomes 0.0.
    return std::isnan(pressure) ? 1.0 : std::clamp(pressure, 0.0, 1.0);
}

}  // namespace

std::optional<NativeInputSampleEvent> NativeInputSampleEvent::fromObject(const Value& value) {
    const Map& map = channel_value::mapOrEmpty(value);
    if (map.empty() || channel_value::text(map.get("type")).value_or("") != "input:sample") {
        return std::nullopt;
    }
    const auto x = channel_value::real(map.get("x"));
    const auto y = channel_value::real(map.get("y"));
    const auto timestamp = channel_value::integer(map.get("timestampMicros"));
    // The reader lets NaN and infinities through, so finiteness is tested here. Presence is tested
    // rather than value, so 0 is a valid coordinate or time.
    if (!x || !y || !timestamp || !std::isfinite(*x) || !std::isfinite(*y)) {
        return std::nullopt;
    }
    NativeInputSampleEvent event;
    event.x = *x;
    event.y = *y;
    event.timestampMicros = *timestamp;
    event.pressureAvailable = readBool(map, "pressureAvailable");
    event.pressure = event.pressureAvailable
                         ? clampedPressure(channel_value::real(map.get("pressure")).value_or(1.0))
                         : 1.0;
    // Without the flag, tilt numbers in the map are ignored; with it, one axis may still be absent
    // alone.
    if (readBool(map, "tiltAvailable")) {
        event.tiltX = channel_value::real(map.get("tiltX"));
        event.tiltY = channel_value::real(map.get("tiltY"));
    }
    if (readBool(map, "azimuthAvailable")) {
        event.azimuth = channel_value::real(map.get("azimuth"));
    }
    // Events without a pointer id share pointer 0, and so share its repeat and time tracking. A
    // missing sequence stays empty, which makes the normalizer compare pointer and time instead.
    event.pointerId = channel_value::integer(map.get("pointerId")).value_or(0);
    event.sequence = channel_value::integer(map.get("sequence"));
    event.deviceKind = deviceKindFromName(channel_value::text(map.get("deviceKind")).value_or(""));
    return event;
}

InkInputSample NativeInputSampleEvent::toInkInputSample() const {
    // The availability flag travels with the pressure, so a measured 1.0 can be told from the
    // default.
    return InkInputSample(pointerId, x, y, instantFromEpochMicros(timestampMicros), pressure,
                          pressureAvailable, deviceKind, tiltX, tiltY, azimuth);
}

}  // namespace corvane
