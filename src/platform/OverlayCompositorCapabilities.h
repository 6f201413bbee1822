#pragma once

#include <optional>
#include <string>

#include "platform/PlatformWords.h"

namespace corvane {

// How the overlay is composited over the desktop. Only the first kind is produced here: the
// overlay is the host's transparent toolkit window.
enum class OverlayCompositorFallbackKind { vellumTransparentWindow, colorKeyLegacy, unsupported };

struct OverlayCompositorFallbackReason {
    std::string fallbackReasonCode;
    std::string fallbackReasonMessage;

    bool operator==(const OverlayCompositorFallbackReason&) const = default;
};

// What the overlay window can carry: per-pixel alpha decides native compositor ink and whether
// highlighter strokes draw undegraded.
struct OverlayCompositorCapabilities {
    OverlayCompositorFallbackKind fallbackKind = OverlayCompositorFallbackKind::unsupported;
    bool supportsPerPixelAlpha = false;
    bool supportsDirectComposition = false;
    bool supportsPremultipliedAlpha = false;
    bool supportsClickThroughRegions = false;
    std::optional<OverlayCompositorFallbackReason> fallbackReason;

    // unsupported for the unsupported kind; supported with both alpha flags (and a kind other
    // than colour keying); degraded otherwise.
    CapabilityState capabilityState() const;
    bool highlighterDegraded() const {
        return !(supportsPerPixelAlpha && supportsPremultipliedAlpha);
    }

    bool operator==(const OverlayCompositorCapabilities&) const = default;
};

}  // namespace corvane
