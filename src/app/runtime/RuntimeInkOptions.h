#pragma once

#include <string_view>

#include "environment/NativeInputFeatureFlag.h"
#include "environment/ProcessEnvironment.h"
#include "ink/InkEngineFeatureFlag.h"

namespace corvane {

// The switches of the native compositor ink path, native pen input and the pen-dynamics
// library, taken once from the environment at start-up.
struct RuntimeInkOptions {
    static constexpr std::string_view kEnableNativeInkVariable = "CORVANE_ENABLE_MACOS_NATIVE_INK";
    static constexpr std::string_view kDisableTextureInkVariable =
        "CORVANE_DISABLE_MACOS_TEXTURE_INK";

    bool enableMacOSNativeInk = false;    // the variable is exactly "1"
    bool disableMacOSTextureInk = false;  // the variable is exactly "1"
    NativeInputFeatureFlag nativeInput;
    InkEngineFeatureFlag inkEngine{true, "environment"};  // CORVANE_KILN_INK

    // Exact comparisons: "1 " or "true" leave the two native ink switches off.
    static RuntimeInkOptions fromEnvironment(const ProcessEnvironment& environment);
};

}  // namespace corvane
