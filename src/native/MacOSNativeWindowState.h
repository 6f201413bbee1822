#pragma once

#include "platform/OverlayCompositorCapabilities.h"
#include "platform/OverlayWindowService.h"
#include "platform/PointerModeService.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// The read form of the host's window state map.
struct MacOSNativeWindowState {
    bool visible = true;
    bool borderless = false;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool clickThrough = false;
    bool nonOpaque = false;
    bool clearBackground = false;
    bool layerBacked = false;
    bool mousePassthroughActive = false;

    // Lenient: a missing "visible" reads true; the three alpha keys default to "transparent" and
    // "mousePassthroughActive" to "clickThrough", so an older host that reports only the styles
    // it applied still reads consistently.
    static MacOSNativeWindowState fromObject(const toolkit::Value& object);

    // Per-pixel alpha needs a transparent, non-opaque, clear and layer-backed window.
    OverlayCompositorCapabilities toOverlayCompositorCapabilities() const;
    OverlayWindowState toOverlayWindowState() const { return {}; }
    PointerModeState toPointerModeState() const { return {}; }
};

}  // namespace corvane
