/*
 * Declares a stateless front for two panel calls, holding just a borrowed client pointer. The
 * client must outlive this object, which can itself be a temporary made for a single call.
 */
#pragma once

#include "native/MacOSNativeClient.h"
#include "platform/OverlayWindowService.h"

namespace corvane {

// The overlay panel's configuration and frame over "configureOverlay" and "setOverlayBounds".
class MacOSNativeOverlayWindowService final : public OverlayWindowService {
  public:
    explicit MacOSNativeOverlayWindowService(const MacOSNativeClient& client) : client_(&client) {}

    toolkit::Future<PlatformCallResult<OverlayWindowState>> configure(
        const OverlayWindowConfiguration& configuration) override;
    toolkit::Future<PlatformCallResult<bool>> setBounds(const DisplayBounds& bounds) override;

  private:
    const MacOSNativeClient* client_;
};

}  // namespace corvane
