#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/controllers/OverlayInteractiveRegion.h"
#include "diagnostics/DiagnosticLogger.h"
#include "platform/OverlayCompositorService.h"
#include "platform/OverlayWindowService.h"
#include "platform/PointerModeService.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The one place that switches the host window's click-through (pointer mode) and sends the
// interactive regions, the rectangles that keep receiving clicks while click-through is on.
// Every request runs in one serial chain, in call order, so a region update never overtakes a
// switch. A switch is several host steps; when one fails, the steps already taken are undone, and
// when even the undo fails the coordinator refuses region updates (answering false, keeping the
// regions for later) until the next switch succeeds. Answers never raise. UI thread only.
class OverlayPointerInteractionCoordinator {
  public:
    using Regions = std::vector<OverlayInteractiveRegion>;
    // Sends the regions to the host; answers whether the host took them.
    using NativeRegionsStep =
        std::function<toolkit::Future<bool>(const Regions& regions, double devicePixelRatio)>;

    struct Collaborators {
        // Both must outlive the coordinator.
        PointerModeService* pointerModeService = nullptr;
        OverlayWindowService* overlayWindow = nullptr;
        // Only while native compositor ink is on; it must outlive the coordinator.
        OverlayCompositorService* compositor = nullptr;
        NativeRegionsStep setNativeRegions;
        std::shared_ptr<DiagnosticLogger> logger;
    };

    explicit OverlayPointerInteractionCoordinator(Collaborators collaborators);
    ~OverlayPointerInteractionCoordinator();
    OverlayPointerInteractionCoordinator(const OverlayPointerInteractionCoordinator&) = delete;
    OverlayPointerInteractionCoordinator& operator=(const OverlayPointerInteractionCoordinator&) =
        delete;

    // True when the host took the regions. A ratio that is not a finite number above zero is
    // taken as 1.0.
    toolkit::Future<bool> setInteractiveRegions(Regions regions, double devicePixelRatio);
    // True when click-through is now `enabled`.
    toolkit::Future<bool> setPointerModeEnabled(bool enabled);
    // The board visibility last asked of the host; re-applied with the window's place on top
    // after every switch. Starts visible.
    void rememberBoardVisible(bool visible);

    // Click-through as the host last confirmed it.
    bool pointerModeEnabled() const;
    // A failed switch could not be undone: regions wait for the next successful switch.
    bool needsResync() const;
    const Regions& regions() const;
    double devicePixelRatio() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
