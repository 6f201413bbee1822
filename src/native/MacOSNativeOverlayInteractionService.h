#pragma once

#include <vector>

#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeInteractiveRegion.h"

namespace corvane {

// The rectangles that keep receiving clicks while pointer mode is on ("setInteractiveRegions").
class MacOSNativeOverlayInteractionService {
  public:
    explicit MacOSNativeOverlayInteractionService(const MacOSNativeClient& client)
        : client_(&client) {}

    // Replaces the host's regions as a whole (an empty list leaves none); a success carries true
    // only when the host answered the boolean true.
    toolkit::Future<PlatformCallResult<bool>> setInteractiveRegions(
        const std::vector<MacOSNativeInteractiveRegion>& regions, double devicePixelRatio) const;

  private:
    const MacOSNativeClient* client_;
};

}  // namespace corvane
