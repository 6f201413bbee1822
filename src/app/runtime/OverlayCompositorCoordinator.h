#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/runtime/OverlayCompositorStatus.h"
#include "diagnostics/FilteredDiagnosticLogger.h"
#include "platform/OverlayCompositorService.h"
#include "time/Clock.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Asks the host once, at start-up, what its overlay can do for transparent native ink.
class OverlayCompositorCoordinator {
  public:
    static constexpr std::chrono::seconds kDefaultTimeout{2};

    OverlayCompositorCoordinator(std::shared_ptr<OverlayCompositorService> compositor,
                                 std::shared_ptr<FilteredDiagnosticLogger> logger,
                                 std::chrono::microseconds timeout = kDefaultTimeout,
                                 Clock clock = systemClock());

    // The host's capabilities as a status, stored as lastStatus and recorded as the
    // "overlay_compositor.capability" event. No answer within the time limit, or an answer
    // without capabilities, gives an unsupported status that says why; an error that is not
    // a time-out is passed on.
    toolkit::Future<OverlayCompositorStatus> refreshCapabilities();

    const std::optional<OverlayCompositorStatus>& lastStatus() const { return *lastStatus_; }

  private:
    std::shared_ptr<OverlayCompositorService> compositor_;
    std::shared_ptr<FilteredDiagnosticLogger> logger_;
    std::chrono::microseconds timeout_;
    Clock clock_;
    // Shared with the probe in flight, which may finish after a move of this object.
    std::shared_ptr<std::optional<OverlayCompositorStatus>> lastStatus_ =
        std::make_shared<std::optional<OverlayCompositorStatus>>();
};

}  // namespace corvane
