#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/window/HostGeometry.h"

namespace corvane::host {

// One attached screen as the window system describes it, in the toolkit's global logical pixels.
struct ScreenDescription {
    std::optional<std::uint32_t> displayNumber;  // the RandR output, when known
    std::string name;                            // may be empty
    Rect frame;
    Rect visibleFrame;  // without panels and docks
    double scaleFactor = 1;

    bool operator==(const ScreenDescription&) const = default;
};

// The attached screens, read afresh on every call.
class ScreenSource {
  public:
    virtual ~ScreenSource() = default;

    // In the window system's order; the first one is the screen the channel's coordinates
    // start from.
    virtual std::vector<ScreenDescription> screens() const = 0;
    // The index of the screen the user works on (the one holding the focused window), if any.
    virtual std::optional<std::size_t> mainScreenIndex() const = 0;
};

}  // namespace corvane::host
