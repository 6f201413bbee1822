#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/OverlayCompositorCapabilities.h"
#include "platform/PlatformWords.h"

namespace corvane {

std::string_view overlayCompositorFallbackKindName(OverlayCompositorFallbackKind kind);

// What the overlay can do for transparent ink, as start-up found it: decides whether native
// compositor ink may be switched on and goes into the launch snapshot.
struct OverlayCompositorStatus {
    OverlayCompositorCapabilities capabilities;
    CapabilityState capability = CapabilityState::unsupported;
    bool transparentBoardAvailable = false;
    bool highlighterDegraded = true;
    bool brushesDegraded = true;
    std::optional<std::string> statusMessage;

    // The capability state is the one given, else the capabilities' own; the message is the
    // fallback reason's when it has one, else the kind's.
    static OverlayCompositorStatus fromCapabilities(
        const OverlayCompositorCapabilities& capabilities,
        std::optional<CapabilityState> capability = std::nullopt);

    bool operator==(const OverlayCompositorStatus&) const = default;
};

}  // namespace corvane
