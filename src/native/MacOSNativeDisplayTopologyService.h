/*
 * Declares the display service, which keeps no state beyond a pointer to the shared client, so
 * each query goes to the host anew.
 */
#pragma once

#include <vector>

#include "native/MacOSNativeClient.h"
#include "platform/DisplayTopologyService.h"

namespace corvane {

// The host's screens over "getDisplayTopology".
class MacOSNativeDisplayTopologyService final : public DisplayTopologyService {
  public:
    explicit MacOSNativeDisplayTopologyService(const MacOSNativeClient& client)
        : client_(&client) {}

    toolkit::Future<PlatformCallResult<std::vector<DisplayInfo>>> getDisplays() override;

  private:
    // Not owned: the client must outlive this service.
    const MacOSNativeClient* client_;
};

}  // namespace corvane
