/*
 * Sends the focus request through the borrowed client, which must outlive this service, and
 * reports failures under the overlay window service.
 */
#include "native/MacOSNativeApplicationLifecycleService.h"

#include "native/MacOSNativeValueMappers.h"

namespace corvane {

toolkit::Future<PlatformCallResult<bool>>
MacOSNativeApplicationLifecycleService::requestTextInputFocus() const {
    return client_->invoke<bool>("requestTextInputFocus", macOSIsTrue,
                                 PlatformServiceKind::overlayWindow);
}

}  // namespace corvane
