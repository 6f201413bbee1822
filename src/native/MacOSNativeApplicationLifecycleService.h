#pragma once

#include "native/MacOSNativeClient.h"

namespace corvane {

// Keyboard focus for typing into a text annotation ("requestTextInputFocus").
class MacOSNativeApplicationLifecycleService {
  public:
    explicit MacOSNativeApplicationLifecycleService(const MacOSNativeClient& client)
        : client_(&client) {}

    // A success carries whether the host gave the window focus (false is not a failure).
    toolkit::Future<PlatformCallResult<bool>> requestTextInputFocus() const;

  private:
    const MacOSNativeClient* client_;
};

}  // namespace corvane
