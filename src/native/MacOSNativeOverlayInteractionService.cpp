/*
 * Packs the regions and the pixel ratio into one message for the host and reads the reply as a
 * bool.
 */
#include "native/MacOSNativeOverlayInteractionService.h"

#include "native/MacOSNativeValueMappers.h"

namespace corvane {

toolkit::Future<PlatformCallResult<bool>>
MacOSNativeOverlayInteractionService::setInteractiveRegions(
    const std::vector<MacOSNativeInteractiveRegion>& regions, double devicePixelRatio) const {
    toolkit::List maps;
    maps.reserve(regions.size());
    for (const MacOSNativeInteractiveRegion& region : regions) {
        maps.emplace_back(region.toJsonMap());
    }
    // The message owns its own maps, so the caller's vector need not outlive this call.
    return client_->invoke<bool>(
        "setInteractiveRegions", macOSIsTrue, PlatformServiceKind::pointerMode,
        toolkit::Map{{"regions", std::move(maps)}, {"devicePixelRatio", devicePixelRatio}});
}

}  // namespace corvane
