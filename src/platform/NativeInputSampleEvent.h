#pragma once

#include <cstdint>
#include <optional>

#include "board/InkInputSample.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// One "input:sample" message of the host's system events.
struct NativeInputSampleEvent {
    std::int64_t pointerId = 0;
    std::optional<std::int64_t> sequence;
    // Finite, board logical pixels.
    double x = 0.0;
    double y = 0.0;
    // Microseconds since the Unix epoch.
    std::int64_t timestampMicros = 0;
    // 0 to 1; 1 where the device reports none.
    double pressure = 1.0;
    bool pressureAvailable = false;
    InputDeviceKind deviceKind = InputDeviceKind::mouse;
    std::optional<double> tiltX;
    std::optional<double> tiltY;
    std::optional<double> azimuth;

    // Nothing unless the value is an "input:sample" map with a finite position and a time.
    // Numbers may come as numeric texts; pressure counts only when the message says it is
    // available, clamped to 0..1 with NaN as 1; tilt and azimuth only under their flags; device
    // kinds are matched with case ("stylus" is a pen, "Pen" a mouse).
    static std::optional<NativeInputSampleEvent> fromObject(const toolkit::Value& value);

    InkInputSample toInkInputSample() const;
};

}  // namespace corvane
