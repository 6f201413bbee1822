/*
 * Sends the overlay panel's settings and its frame to the host as two separate calls. Configuring
 * converts the window state in the reply to the platform's form, while setting the bounds reports
 * success alone. Neither call waits for the other, so a caller that needs an order must await the
 * first.
 */
#include "native/MacOSNativeOverlayWindowService.h"

#include "native/MacOSNativeValueMappers.h"
#include "native/MacOSNativeWindowState.h"

namespace corvane {

toolkit::Future<PlatformCallResult<OverlayWindowState>> MacOSNativeOverlayWindowService::configure(
    const OverlayWindowConfiguration& configuration) {
    // The four flags are sent together on each call, so a caller cannot change one and leave the
    // others out.
    return client_
        ->invoke<MacOSNativeWindowState>("configureOverlay", MacOSNativeWindowState::fromObject,
                                         PlatformServiceKind::overlayWindow,
                                         toolkit::Map{{"visible", configuration.visible},
                                                      {"borderless", configuration.borderless},
                                                      {"transparent", configuration.transparent},
                                                      {"alwaysOnTop", configuration.alwaysOnTop}})
        .then([](const PlatformCallResult<MacOSNativeWindowState>& result) {
            return macOSMapSuccess(
                result,
                [](const MacOSNativeWindowState& state) { return state.toOverlayWindowState(); },
                "configureOverlay", PlatformServiceKind::overlayWindow);
        });
}

// The bounds map is itself the argument map, not nested under a "bounds" key as in the ink layer's
// calls.
toolkit::Future<PlatformCallResult<bool>> MacOSNativeOverlayWindowService::setBounds(
    const DisplayBounds& bounds) {
    // Any success moved the panel; the host's window state in the reply is not needed here.
    return client_->invoke<bool>(
        "setOverlayBounds", [](const toolkit::Value&) { return true; },
        PlatformServiceKind::overlayWindow, macOSDisplayBoundsMap(bounds));
}

}  // namespace corvane
