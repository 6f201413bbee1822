/*
 * Grades the overlay from its kind and alpha flags: the unsupported kind outranks both alpha
 * flags, while supportsDirectComposition and supportsClickThroughRegions never change the result.
 */
#include "platform/OverlayCompositorCapabilities.h"

namespace corvane {

CapabilityState OverlayCompositorCapabilities::capabilityState() const {
    if (fallbackKind == OverlayCompositorFallbackKind::unsupported) {
        return CapabilityState::unsupported;
    }
    if (supportsPerPixelAlpha && supportsPremultipliedAlpha &&
        fallbackKind != OverlayCompositorFallbackKind::colorKeyLegacy) {
        return CapabilityState::supported;
    }
    return CapabilityState::degraded;
}

}  // namespace corvane
