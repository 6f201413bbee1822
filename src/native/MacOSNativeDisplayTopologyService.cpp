/*
 * Asks the host for its screens through the shared client and converts the answer in two steps:
 * the client decodes the list into the read form, then a continuation maps each entry to
 * DisplayInfo. Failures and the capability pass through the second step unchanged.
 */
#include "native/MacOSNativeDisplayTopologyService.h"

#include "native/MacOSNativeDisplayInfo.h"

namespace corvane {

toolkit::Future<PlatformCallResult<std::vector<DisplayInfo>>>
MacOSNativeDisplayTopologyService::getDisplays() {
    using ReadDisplays = std::vector<MacOSNativeDisplayInfo>;
    return client_
        ->invoke<ReadDisplays>("getDisplayTopology", MacOSNativeDisplayInfo::listFromObject,
                               PlatformServiceKind::displayTopology)
        .then([](const PlatformCallResult<ReadDisplays>& result) {
            // Runs the conversion only on a success that carries a value; the operation name given
            // here labels the failure built when the value is absent.
            return macOSMapSuccess(
                result,
                [](const ReadDisplays& read) {
                    std::vector<DisplayInfo> displays;
                    displays.reserve(read.size());
                    for (const MacOSNativeDisplayInfo& display : read) {
                        displays.push_back(display.toDisplayInfo());
                    }
                    return displays;
                },
                "getDisplayTopology", PlatformServiceKind::displayTopology);
        });
}

}  // namespace corvane
