/*
 * Reads the ink switches from one environment value: two are compared here with exactly "1", while
 * the native input and ink engine flags parse their own variables.
 */
#include "app/runtime/RuntimeInkOptions.h"

namespace corvane {

RuntimeInkOptions RuntimeInkOptions::fromEnvironment(const ProcessEnvironment& environment) {
    RuntimeInkOptions options;
    options.enableMacOSNativeInk = environment.equals(kEnableNativeInkVariable, "1");
    options.disableMacOSTextureInk = environment.equals(kDisableTextureInkVariable, "1");
    options.nativeInput = NativeInputFeatureFlag::fromEnvironment(environment);
    options.inkEngine = InkEngineFeatureFlag::fromEnvironment(environment.variables);
    return options;
}

}  // namespace corvane
