#pragma once

#include <string>
#include <string_view>

#include "toolkit/messaging/Value.h"

namespace corvane::host {

// The capability words that travel in every reply.
namespace capability {
inline constexpr std::string_view kSupported = "supported";
inline constexpr std::string_view kUnsupported = "unsupported";
inline constexpr std::string_view kPermissionRequired = "permissionRequired";
inline constexpr std::string_view kTemporarilyUnavailable = "temporarilyUnavailable";
inline constexpr std::string_view kDegraded = "degraded";
}  // namespace capability

// A failure the host answers with; `operation` is the method name exactly as called.
struct HostFailure {
    std::string service;
    std::string operation;
    std::string code;
    std::string capability;
    bool recoverable = true;
    std::string message;
};

// The reply envelope: {"ok": true, "capability", "value"} ...
toolkit::Value successResult(toolkit::Value value, std::string_view capability);
// ... or {"ok": false, "capability", "failure": {service, operation, code, capability,
// recoverable, message}}, the outer capability being the failure's.
toolkit::Value failureResult(const HostFailure& failure);

}  // namespace corvane::host
