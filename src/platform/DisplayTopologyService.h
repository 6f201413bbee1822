#pragma once

#include <vector>

#include "platform/DisplayInfo.h"
#include "platform/PlatformCallResult.h"
#include "toolkit/async/Future.h"

namespace corvane {

class DisplayTopologyService {
  public:
    virtual ~DisplayTopologyService() = default;
    // The host's screens in the host's order (the primary one need not come first).
    virtual toolkit::Future<PlatformCallResult<std::vector<DisplayInfo>>> getDisplays() = 0;
};

}  // namespace corvane
