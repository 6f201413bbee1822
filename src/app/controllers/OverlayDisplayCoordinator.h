#pragma once

#include <memory>

#include "diagnostics/DiagnosticLogger.h"
#include "platform/DisplayInfo.h"
#include "platform/OverlayCompositorService.h"
#include "platform/OverlayWindowService.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Moves the overlay window, and the host's native ink layer with it, to a chosen display, one
// request at a time in call order. The layer is set up on the first display and resized on the
// later ones; after a failed setup or resize the next request sets it up anew. UI thread only.
class OverlayDisplayCoordinator {
  public:
    struct Collaborators {
        // Both must outlive the coordinator.
        OverlayWindowService* overlayWindow = nullptr;
        OverlayCompositorService* compositor = nullptr;
        std::shared_ptr<DiagnosticLogger> logger;
    };

    explicit OverlayDisplayCoordinator(Collaborators collaborators);
    ~OverlayDisplayCoordinator();
    OverlayDisplayCoordinator(const OverlayDisplayCoordinator&) = delete;
    OverlayDisplayCoordinator& operator=(const OverlayDisplayCoordinator&) = delete;

    // True when the window and its ink layer now cover the display. An unusable display is
    // refused at once, without a host call or an event.
    toolkit::Future<bool> applyDisplay(const DisplayInfo& display);

    bool compositorInitialized() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
