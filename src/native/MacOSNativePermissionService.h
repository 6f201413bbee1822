#pragma once

#include "platform/PermissionService.h"

namespace corvane {

// The host asks for its permissions itself; this holds nothing.
class MacOSNativePermissionService final : public PermissionService {};

}  // namespace corvane
