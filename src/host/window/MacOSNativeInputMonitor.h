#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "host/window/PointerCapture.h"
#include "host/window/PointerEvent.h"
#include "time/Clock.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// A point in the overlay window's logical pixels, from its top-left corner, y downwards.
struct BoardLogicalPoint {
    double x = 0;
    double y = 0;
};

// Native pen samples: while the App listens on the system-events channel and the native input
// switch is on, every mouse and pen event of the session becomes one "input:sample" map. The
// window owns one for its whole life; the sequence numbers and the time stamps carry on across
// stops and starts.
class MacOSNativeInputMonitor {
  public:
    // What the monitor needs of the window.
    struct Window {
        // Whether the session withholds input events from this program.
        std::function<bool()> inputPermissionRequired;
        std::function<BoardLogicalPoint(double screenX, double screenY)> boardLogicalPoint;
        // Whether a click at that screen point would reach the window itself (it is shown there
        // and does not let the click through).
        std::function<bool(double screenX, double screenY)> receivesPointAt;
        // Sends a map through the system-events sink, when the App listens.
        std::function<void(const toolkit::Map& event)> send;
    };

    // `enabled` is the native input switch; `wallClock` stamps the samples.
    MacOSNativeInputMonitor(bool enabled, PointerCapture& capture, Clock wallClock, Window window);
    ~MacOSNativeInputMonitor();
    MacOSNativeInputMonitor(const MacOSNativeInputMonitor&) = delete;
    MacOSNativeInputMonitor& operator=(const MacOSNativeInputMonitor&) = delete;

    // The system-events channel gained its listener: when the switch is on and nothing is watched
    // yet, sends the permission notice if input is withheld from this program, then watches.
    void startIfEnabled();
    void stop();
    bool isRunning() const { return running_; }

  private:
    void emitSample(const PointerEvent& event);

    bool enabled_;
    PointerCapture& capture_;
    Clock wallClock_;
    Window window_;
    bool running_ = false;
    std::int64_t sequence_ = 0;
    std::int64_t lastTimestampMicros_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace corvane::host
