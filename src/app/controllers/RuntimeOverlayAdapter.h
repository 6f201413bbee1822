#pragma once

#include <variant>
#include <vector>

#include "app/controllers/OverlayDisplayCoordinator.h"
#include "app/controllers/OverlayDisplayInfo.h"
#include "app/controllers/OverlayInteractiveRegion.h"
#include "native/MacOSNativeApplicationLifecycleService.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "platform/DisplayInfo.h"
#include "platform/DisplayTopologyService.h"
#include "platform/InputService.h"
#include "platform/OverlayCompositorService.h"
#include "platform/OverlayWindowService.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// The translations between the user interface's values and the host services that the
// application bootstrap wires into its callbacks. Each answers false or an empty list instead of
// raising for a refused host call.
class RuntimeOverlayAdapter {
  public:
    RuntimeOverlayAdapter() = delete;

    // Shows or hides the overlay window. With native compositor ink on, the ink layer is hidden
    // before the window and shown after it, so it never shows over a hidden window; the layer
    // is put back on top either way. True when every step succeeded.
    static toolkit::Future<bool> setBoardVisible(OverlayWindowService& overlayWindow, bool visible,
                                                 OverlayCompositorService* compositor);
    // True only when the host took the regions with a usable service (supported or degraded).
    static toolkit::Future<bool> setNativeInteractiveRegions(
        const MacOSNativeOverlayInteractionService& interaction,
        const std::vector<OverlayInteractiveRegion>& regions, double devicePixelRatio);
    // The host's displays in its order; empty when the host refused or the service is not
    // usable.
    static toolkit::Future<std::vector<OverlayDisplayInfo>> getOverlayDisplays(
        DisplayTopologyService& topology);
    static toolkit::Future<bool> setOverlayDisplay(OverlayDisplayCoordinator& coordinator,
                                                   const OverlayDisplayInfo& display);
    // Whether the host gave the overlay window keyboard focus.
    static toolkit::Future<bool> requestTextInputFocus(
        const MacOSNativeApplicationLifecycleService& lifecycle);

    // One empty notice per host input cancellation, whatever its reason (focus lost, display
    // changed, timeout): each ends a hold.
    static toolkit::Stream<std::monostate> holdInterruptions(InputService& input);
    // One empty notice per cancellation because the displays changed.
    static toolkit::Stream<std::monostate> displayTopologyChanges(InputService& input);

    static DisplayInfo toDisplayInfo(const OverlayDisplayInfo& display);
    static OverlayDisplayInfo toOverlayDisplayInfo(const DisplayInfo& display);
};

}  // namespace corvane
