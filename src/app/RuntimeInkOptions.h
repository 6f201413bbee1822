#pragma once

#include <string_view>

#include "app/NativeInputFeatureFlag.h"
#include "app/ProcessEnvironment.h"

namespace corvane {

// The switches of the native compositor ink path and of native pen input, taken once from the
// environment at start-up.
struct RuntimeInkOptions {
    static constexpr std::string_view kEnableNativeInkVariable = "CORVANE_ENABLE_MACOS_NATIVE_INK";
    static constexpr std::string_view kDisableTextureInkVariable =
        "CORVANE_DISABLE_MACOS_TEXTURE_INK";

    bool enableMacOSNativeInk = false;    // the variable is exactly "1"
    bool disableMacOSTextureInk = false;  // the variable is exactly "1"
    NativeInputFeatureFlag nativeInput;

    // Exact comparisons: "1 " or "true" leave the two native ink switches off.
    static RuntimeInkOptions fromEnvironment(const ProcessEnvironment& environment);

    friend bool operator==(const RuntimeInkOptions&, const RuntimeInkOptions&) = default;
};

}  // namespace corvane
