#pragma once

#include "platform/PlatformCallResult.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The host keeps pointer mode; a success carries no data of its own.
struct PointerModeState {
    bool operator==(const PointerModeState&) const = default;
};

class PointerModeService {
  public:
    virtual ~PointerModeService() = default;
    // Switches click-through pointer mode on or off.
    virtual toolkit::Future<PlatformCallResult<PointerModeState>> setEnabled(bool enabled) = 0;
};

}  // namespace corvane
