/*
 * Hands one channel client to the host services that share it; input_ takes the messenger directly
 * and permissions_ takes neither.
 */
#include "native/MacOSNativeServices.h"

#include <utility>

namespace corvane {

// Members are built in declaration order, so client_ exists before a service receives it.
MacOSNativeServices::MacOSNativeServices(toolkit::BinaryMessenger& messenger,
                                         NativeInputFeatureFlag flag,
                                         std::shared_ptr<DiagnosticLogger> logger)
    : client_(messenger),
      overlayWindow_(client_),
      overlayCompositor_(client_),
      pointerMode_(client_),
      applicationLifecycle_(client_),
      overlayInteraction_(client_),
      displayTopology_(client_),
      hotkeys_(client_, messenger, std::make_shared<SecureRandomSource>(), std::move(logger)),
      input_(messenger, flag),
      permissions_(),
      recording_(client_, messenger) {}

}  // namespace corvane
