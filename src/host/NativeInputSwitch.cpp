/*
 * Captures the environment on the first call, then gives that one answer for the life of the
 * process.
 */
#include "host/NativeInputSwitch.h"

#include "app/NativeInputFeatureFlag.h"
#include "app/ProcessEnvironment.h"

namespace corvane {

bool nativeInputEnabled() {
    static const bool enabled =
        NativeInputFeatureFlag::fromEnvironment(ProcessEnvironment::capture()).enabled;
    return enabled;
}

}  // namespace corvane
