#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "host/window/PointerEvent.h"

namespace corvane::host {

// One valuator of an input device and the range it reports.
struct ValuatorAxis {
    int number = 0;
    double min = 0;
    double max = 0;
};

// What a pointing device reports beyond its position: a device with a pressure axis is a pen.
struct PointerDeviceAxes {
    std::optional<ValuatorAxis> pressure;
    std::optional<ValuatorAxis> tiltX;
    std::optional<ValuatorAxis> tiltY;
    // Axes that only scroll.
    std::set<int> scroll;
};

// One raw pointer event of a device: motion, or a button going down or up, with the valuators
// that changed (a raw event leaves out the ones that did not).
struct RawPointerEvent {
    enum class Kind { motion, buttonPress, buttonRelease };
    Kind kind = Kind::motion;
    int deviceId = 0;
    int button = 0;
    std::vector<std::pair<int, double>> valuators;
};

// Turns the X server's raw pointer events into pen and mouse events (without the position, which
// raw events do not carry). Wheel buttons and motion on scroll axes alone are scrolling, not
// pointing, and give nothing. Remembers each pen's last pressure and tilt, since a raw event
// carries only what changed.
class X11PointerTranslator {
  public:
    void setDevice(int deviceId, PointerDeviceAxes axes);
    bool knowsDevice(int deviceId) const { return devices_.contains(deviceId); }
    // The devices changed: their axes are asked for again as events arrive.
    void forgetDevices() { devices_.clear(); }

    std::optional<PointerEvent> translate(const RawPointerEvent& event);

  private:
    struct Device {
        PointerDeviceAxes axes;
        std::map<int, double> latest;
    };
    std::map<int, Device> devices_;
};

}  // namespace corvane::host
