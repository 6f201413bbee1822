/*
 * Derives the overlay status from raw capabilities and gives each fallback kind its name and its
 * default message. The status is a plain value computed in one pass, with no state kept between
 * calls.
 */
#include "app/runtime/OverlayCompositorStatus.h"

namespace corvane {

std::string_view overlayCompositorFallbackKindName(OverlayCompositorFallbackKind kind) {
    switch (kind) {
        case OverlayCompositorFallbackKind::vellumTransparentWindow:
            return "vellumTransparentWindow";
        case OverlayCompositorFallbackKind::colorKeyLegacy:
            return "colorKeyLegacy";
        case OverlayCompositorFallbackKind::unsupported:
            return "unsupported";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new kind is not handled.
    return "unsupported";
}

namespace {

std::string messageForKind(OverlayCompositorFallbackKind kind) {
    switch (kind) {
        case OverlayCompositorFallbackKind::vellumTransparentWindow:
            return "Transparent overlay is using Vellum window fallback.";
        case OverlayCompositorFallbackKind::colorKeyLegacy:
            return "Color-key legacy overlay degrades highlighter and brush alpha.";
        case OverlayCompositorFallbackKind::unsupported:
            return "Transparent overlay compositor is unavailable.";
    }
    return "Transparent overlay compositor is unavailable.";
}

}  // namespace

OverlayCompositorStatus OverlayCompositorStatus::fromCapabilities(
    const OverlayCompositorCapabilities& capabilities, std::optional<CapabilityState> capability) {
    OverlayCompositorStatus status;
    status.capabilities = capabilities;
    // A given state wins even when it differs from the capabilities: a timed-out probe keeps
    // temporarilyUnavailable beside the unsupported kind.
    status.capability = capability.value_or(capabilities.capabilityState());
    // Colour-key legacy also counts as available; its loss of alpha shows in the degraded flags
    // instead.
    status.transparentBoardAvailable =
        capabilities.fallbackKind != OverlayCompositorFallbackKind::unsupported;
    status.highlighterDegraded = capabilities.highlighterDegraded();
    status.brushesDegraded = capabilities.highlighterDegraded();
    // An empty reason message is treated like a missing one, so the kind's text is used in its
    // place.
    if (capabilities.fallbackReason &&
        !capabilities.fallbackReason->fallbackReasonMessage.empty()) {
        status.statusMessage = capabilities.fallbackReason->fallbackReasonMessage;
    } else {
        status.statusMessage = messageForKind(capabilities.fallbackKind);
    }
    return status;
}

}  // namespace corvane
