#pragma once

#include "native/MacOSNativeClient.h"
#include "platform/OverlayCompositorService.h"

namespace corvane {

// The host's native ink layer over the overlay panel. The steps of one operation run strictly
// one after another; different operations are not ordered here (the runtime serialises them).
class MacOSNativeOverlayCompositorService final : public OverlayCompositorService {
  public:
    explicit MacOSNativeOverlayCompositorService(const MacOSNativeClient& client)
        : client_(&client) {}

    Answer<OverlayCompositorCapabilities> getCapabilities() override;
    Answer<OverlayCompositorState> initialize(
        const OverlayCompositorConfiguration& configuration) override;
    Answer<OverlayCompositorState> resize(const OverlayCompositorResize& resize) override;
    Answer<OverlayCompositorState> setVisible(bool visible) override;
    Answer<OverlayCompositorState> submitFrame(const OverlayCompositorFrame& frame) override;
    Answer<OverlayCompositorState> clear() override;
    Answer<OverlayCompositorState> setPointerPassthrough(
        const OverlayCompositorPointerPassthroughRequest& request) override;
    Answer<OverlayCompositorState> setAlwaysOnTop() override;

  private:
    Answer<OverlayCompositorState> refusedFrame() const;

    const MacOSNativeClient* client_;
};

}  // namespace corvane
