/*
 * Declares a service that keeps no pointer mode of its own, just a borrowed client pointer; the
 * client must outlive it.
 */
#pragma once

#include "native/MacOSNativeClient.h"
#include "platform/PointerModeService.h"

namespace corvane {

// Click-through pointer mode over "setClickThrough".
class MacOSNativePointerModeService final : public PointerModeService {
  public:
    explicit MacOSNativePointerModeService(const MacOSNativeClient& client) : client_(&client) {}

    toolkit::Future<PlatformCallResult<PointerModeState>> setEnabled(bool enabled) override;

  private:
    const MacOSNativeClient* client_;
};

}  // namespace corvane
