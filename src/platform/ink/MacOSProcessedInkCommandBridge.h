#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ink/ProcessedStrokeBounds.h"
#include "ink/ProcessedStrokeFrame.h"
#include "platform/OverlayCompositorCommand.h"
#include "platform/OverlayCompositorCommandBridge.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// A bridge's verdict on one frame: the code and message are there exactly when it is refused.
struct NativeInkFrameSupport {
    bool supported = true;
    std::optional<std::string> reasonCode;
    std::optional<std::string> message;

    static NativeInkFrameSupport accepted() { return {}; }
    static NativeInkFrameSupport refused(std::string reasonCode, std::string message) {
        return {false, std::move(reasonCode), std::move(message)};
    }
};

using MacOSProcessedInkFrameSupport = NativeInkFrameSupport;

// {"left", "top", "right", "bottom"}, all doubles: the dirty rectangle of both frame maps.
toolkit::Map inkFrameBoundsMap(const ProcessedStrokeBounds& bounds);

// One processed stroke frame on its way to the host's native ink layer.
class MacOSProcessedInkFrameCommand final : public OverlayCompositorSerializableCommand {
  public:
    // `frame` must not be null.
    explicit MacOSProcessedInkFrameCommand(std::shared_ptr<const ProcessedStrokeFrame> frame)
        : frame_(std::move(frame)) {}

    const ProcessedStrokeFrame& frame() const { return *frame_; }

    // The "processedStrokeFrame" map, built fresh on every call.
    toolkit::Map toJsonMap() const override;

  private:
    std::shared_ptr<const ProcessedStrokeFrame> frame_;
};

// Decides whether the host can paint a processed stroke frame, and wraps the ones it can.
class MacOSProcessedInkCommandBridge {
  public:
    // Finite dirty bounds, then each brush command in order; the first refusal wins.
    static MacOSProcessedInkFrameSupport evaluateFrame(const ProcessedStrokeFrame& frame);
    // The blend mode the command's kind needs, a finite non-negative opacity, finite dabs.
    static MacOSProcessedInkFrameSupport evaluateCommand(const ProcessedBrushCommand& command);
    // One command for the frame; throws std::invalid_argument for a frame evaluateFrame refuses.
    static OverlayCompositorCommandList fromProcessedFrame(
        std::shared_ptr<const ProcessedStrokeFrame> frame);
};

}  // namespace corvane
