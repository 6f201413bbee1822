#pragma once

#include <optional>
#include <string>

#include "platform/PlatformWords.h"

namespace corvane {

// Why a host call failed, as the caller sees it.
struct NativeServiceFailure {
    PlatformServiceKind service = PlatformServiceKind::overlayWindow;
    // The host method name, or the application-side operation for failures built here.
    std::string operation;
    NativeFailureCode code = NativeFailureCode::unexpected;
    // Whether a later retry can succeed.
    bool recoverable = true;
    std::optional<std::string> message;

    bool operator==(const NativeServiceFailure&) const = default;
};

}  // namespace corvane
