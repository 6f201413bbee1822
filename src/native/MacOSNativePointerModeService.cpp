/*
 * Switches click-through on or off with one host call and derives the pointer mode state from the
 * window state in the reply. The returned state is thus what the host reports, not an echo of the
 * requested flag.
 */
#include "native/MacOSNativePointerModeService.h"

#include "native/MacOSNativeWindowState.h"

namespace corvane {

toolkit::Future<PlatformCallResult<PointerModeState>> MacOSNativePointerModeService::setEnabled(
    bool enabled) {
    return client_
        ->invoke<MacOSNativeWindowState>("setClickThrough", MacOSNativeWindowState::fromObject,
                                         PlatformServiceKind::pointerMode,
                                         toolkit::Map{{"enabled", enabled}})
        .then([](const PlatformCallResult<MacOSNativeWindowState>& result) {
            return macOSMapSuccess(
                result,
                [](const MacOSNativeWindowState& state) { return state.toPointerModeState(); },
                "setClickThrough", PlatformServiceKind::pointerMode);
        });
}

}  // namespace corvane
