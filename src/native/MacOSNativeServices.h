#pragma once

#include <memory>

#include "diagnostics/DiagnosticLogger.h"
#include "environment/NativeInputFeatureFlag.h"
#include "native/MacOSNativeApplicationLifecycleService.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeDisplayTopologyService.h"
#include "native/MacOSNativeHotkeyService.h"
#include "native/MacOSNativeInputService.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "native/MacOSNativeOverlayWindowService.h"
#include "native/MacOSNativePermissionService.h"
#include "native/MacOSNativePointerModeService.h"
#include "native/MacOSNativeRecordingService.h"
#include "toolkit/messaging/BinaryMessenger.h"

namespace corvane {

// The one object through which the runtime reaches the host: the single channel client and every
// host service around it, built once at start-up and kept for the life of the board page.
// Building it sends nothing; the first host call is a coordinator's. UI thread only.
class MacOSNativeServices {
  public:
    // `messenger` is the App's side of the link (its executor runs every answer); `flag` switches
    // native pen samples; `logger` (may be null) hears of a failed key-event subscription.
    MacOSNativeServices(toolkit::BinaryMessenger& messenger, NativeInputFeatureFlag flag,
                        std::shared_ptr<DiagnosticLogger> logger = nullptr);
    MacOSNativeServices(const MacOSNativeServices&) = delete;
    MacOSNativeServices& operator=(const MacOSNativeServices&) = delete;

    MacOSNativeOverlayWindowService& overlayWindow() { return overlayWindow_; }
    MacOSNativeOverlayCompositorService& overlayCompositor() { return overlayCompositor_; }
    MacOSNativePointerModeService& pointerMode() { return pointerMode_; }
    MacOSNativeApplicationLifecycleService& applicationLifecycle() { return applicationLifecycle_; }
    MacOSNativeOverlayInteractionService& overlayInteraction() { return overlayInteraction_; }
    MacOSNativeDisplayTopologyService& displayTopology() { return displayTopology_; }
    MacOSNativeHotkeyService& hotkeys() { return hotkeys_; }
    MacOSNativeInputService& input() { return input_; }
    MacOSNativePermissionService& permissions() { return permissions_; }
    MacOSNativeRecordingService& recording() { return recording_; }

  private:
    // Declared in the order of construction: the client first, then the services that hold it.
    MacOSNativeClient client_;
    MacOSNativeOverlayWindowService overlayWindow_;
    MacOSNativeOverlayCompositorService overlayCompositor_;
    MacOSNativePointerModeService pointerMode_;
    MacOSNativeApplicationLifecycleService applicationLifecycle_;
    MacOSNativeOverlayInteractionService overlayInteraction_;
    MacOSNativeDisplayTopologyService displayTopology_;
    MacOSNativeHotkeyService hotkeys_;
    MacOSNativeInputService input_;
    MacOSNativePermissionService permissions_;
    MacOSNativeRecordingService recording_;
};

}  // namespace corvane
