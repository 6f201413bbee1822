/*
 * Reads the host's window state map and derives from it what the overlay compositor can do. Some
 * flags default to others read before them, and four of the resulting flags together decide the
 * alpha capabilities.
 */
#include "native/MacOSNativeWindowState.h"

#include "native/MacOSNativeContractReaders.h"
#include "platform/ChannelValue.h"

namespace corvane {

MacOSNativeWindowState MacOSNativeWindowState::fromObject(const toolkit::Value& object) {
    using macos_contract::readBool;
    const toolkit::Map& map = channel_value::mapOrEmpty(object);
    MacOSNativeWindowState state;
    state.visible = readBool(map, "visible", true);
    state.borderless = readBool(map, "borderless");
    state.transparent = readBool(map, "transparent");
    state.alwaysOnTop = readBool(map, "alwaysOnTop");
    state.clickThrough = readBool(map, "clickThrough");
    // These defaults use fields assigned above, so transparent and clickThrough must be read
    // first. A map with only "transparent": true sets all four alpha flags; adding "layerBacked":
    // false clears that one and rules out per-pixel alpha.
    state.nonOpaque = readBool(map, "nonOpaque", state.transparent);
    state.clearBackground = readBool(map, "clearBackground", state.transparent);
    state.layerBacked = readBool(map, "layerBacked", state.transparent);
    state.mousePassthroughActive = readBool(map, "mousePassthroughActive", state.clickThrough);
    return state;
}

OverlayCompositorCapabilities MacOSNativeWindowState::toOverlayCompositorCapabilities() const {
    const bool perPixelAlpha = transparent && nonOpaque && clearBackground && layerBacked;
    OverlayCompositorCapabilities capabilities{
        .fallbackKind = OverlayCompositorFallbackKind::vellumTransparentWindow,
        .supportsPerPixelAlpha = perPixelAlpha,
        .supportsDirectComposition = false,
        .supportsPremultipliedAlpha = perPixelAlpha,
        .supportsClickThroughRegions = true,
        .fallbackReason = std::nullopt,
    };
    // A reason is set only when alpha support is incomplete, so an empty fallbackReason means all
    // four flags held. The fallbackKind is the same in both cases.
    if (!perPixelAlpha) {
        capabilities.fallbackReason = OverlayCompositorFallbackReason{
            "macos_alpha_window_incomplete",
            "macOS overlay window is not non-opaque, clear, and layer-backed."};
    }
    return capabilities;
}

}  // namespace corvane
