#pragma once

#include <cstdint>

#include <QPointF>

#include "board/InkInputSample.h"
#include "time/Instant.h"

namespace corvane {

// One pointer event on the board layer, from a mouse, a pen or a touch contact, as the page's
// pointer handlers take it. Positions are the board layer's logical pixels (origin top-left, y
// down). Each device or contact has its own pointer id, so a second contact can be told from the
// one that draws.
struct BoardPointerEvent {
    static constexpr std::int64_t kMousePointer = 1;
    static constexpr std::int64_t kPenPointer = 2;
    // Touch contacts count from here by the platform's point id.
    static constexpr std::int64_t kFirstTouchPointer = 1000;

    std::int64_t pointerId = kMousePointer;
    QPointF position;
    InputDeviceKind deviceKind = InputDeviceKind::mouse;
    // What the device reported; only a pen's counts.
    double pressure = 1.0;

    bool isMouse() const { return deviceKind == InputDeviceKind::mouse; }

    // The sample the event gives at `time`: pointer id 0, the position, a pen's pressure held to
    // 0..2 and flagged as reported, every other device's 1.0 unflagged; no tilt or azimuth.
    InkInputSample sampleAt(Instant time) const;
};

}  // namespace corvane
