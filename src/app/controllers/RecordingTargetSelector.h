#pragma once

#include <optional>
#include <string>

#include "platform/DisplayTopologyService.h"
#include "recording/RecordingConfig.h"
#include "recording/RecordingFailure.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Picks the display a recording captures.
class RecordingTargetSelector {
  public:
    using TargetResult = RecordingTransitionResult<RecordingTarget>;

    // `displays` must outlive the selector.
    explicit RecordingTargetSelector(DisplayTopologyService& displays) : displays_(&displays) {}

    // The requested display (trimmed; blank is no request) when it is usable, else the first
    // usable primary display, else the first usable one.
    toolkit::Future<TargetResult> resolveTarget(std::optional<std::string> displayId) const;

  private:
    DisplayTopologyService* displays_;
};

}  // namespace corvane
