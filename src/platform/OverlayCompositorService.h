#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DisplayBounds.h"
#include "platform/OverlayCompositorCapabilities.h"
#include "platform/OverlayCompositorCommandBridge.h"
#include "platform/OverlayCompositorState.h"
#include "platform/PlatformCallResult.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Where the native ink layer goes when it is set up.
struct OverlayCompositorConfiguration {
    std::string displayId;
    DisplayBounds bounds;
    double dpiScale = 1.0;
};

// Where the layer goes after a display change.
struct OverlayCompositorResize {
    std::string displayId;
    DisplayBounds bounds;
    double dpiScale = 1.0;
};

struct OverlayCompositorFrame {
    std::int64_t sequence = 0;
    OverlayCompositorCommandList commands;
};

// A rectangle that keeps receiving clicks in pointer mode: logical pixels from the panel's
// top-left corner.
struct OverlayCompositorInteractiveRegion {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool operator==(const OverlayCompositorInteractiveRegion&) const = default;
};

struct OverlayCompositorPointerPassthroughRequest {
    bool enabled = false;
    std::vector<OverlayCompositorInteractiveRegion> regions;

    bool operator==(const OverlayCompositorPointerPassthroughRequest&) const = default;
};

// The application's handle on the host's native ink layer over the overlay panel. Every operation
// but the probe answers with the layer's state; a multi-step operation stops at its first
// failed step and answers that step's failure unchanged.
class OverlayCompositorService {
  public:
    template <class T>
    using Answer = toolkit::Future<PlatformCallResult<T>>;

    virtual ~OverlayCompositorService() = default;

    // What the overlay window can carry, read from its current state.
    virtual Answer<OverlayCompositorCapabilities> getCapabilities() = 0;
    // Frames the panel on the display, configures it and sets up the layer.
    virtual Answer<OverlayCompositorState> initialize(
        const OverlayCompositorConfiguration& configuration) = 0;
    // Moves and resizes the layer, dropping what it has drawn.
    virtual Answer<OverlayCompositorState> resize(const OverlayCompositorResize& resize) = 0;
    // Shows or hides the whole panel with its layer.
    virtual Answer<OverlayCompositorState> setVisible(bool visible) = 0;
    // Replaces what the layer draws; a frame with a command that cannot cross the channel is
    // refused without a host call.
    virtual Answer<OverlayCompositorState> submitFrame(const OverlayCompositorFrame& frame) = 0;
    // Empties the layer.
    virtual Answer<OverlayCompositorState> clear() = 0;
    // Publishes the regions that keep clicks, then switches pointer mode.
    virtual Answer<OverlayCompositorState> setPointerPassthrough(
        const OverlayCompositorPointerPassthroughRequest& request) = 0;
    // Keeps the panel on top (every caller wants it there).
    virtual Answer<OverlayCompositorState> setAlwaysOnTop() = 0;
};

}  // namespace corvane
