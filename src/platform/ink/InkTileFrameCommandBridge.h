#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ink/InkTileFrame.h"
#include "platform/OverlayCompositorCommand.h"
#include "platform/OverlayCompositorCommandBridge.h"
#include "platform/ink/MacOSProcessedInkCommandBridge.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

using InkTileFrameSupport = NativeInkFrameSupport;

// One ink tile frame on its way to the host's native ink layer.
class InkTileFrameCommand final : public OverlayCompositorSerializableCommand {
  public:
    // `frame` must not be null.
    explicit InkTileFrameCommand(std::shared_ptr<const InkTileFrame> frame)
        : frame_(std::move(frame)) {}

    const InkTileFrame& frame() const { return *frame_; }

    // The "processedTileFrame" map, built fresh on every call: every tile's pixels are a new
    // copy, so the receiver owns what it gets and the frame never changes.
    toolkit::Map toJsonMap() const override;

  private:
    std::shared_ptr<const InkTileFrame> frame_;
};

// Decides whether the host can take an ink tile frame, and wraps the ones it can.
class InkTileFrameCommandBridge {
  public:
    // The largest pixel payload one submission carries.
    static constexpr std::int64_t kMaxPayloadBytes = InkTileFrame::kMaxFrameBytes;

    // The frame's first contract code, then its memory budget flag, then the payload budget.
    static InkTileFrameSupport evaluateFrame(const InkTileFrame& frame);
    // One command for the frame; throws std::invalid_argument for a frame evaluateFrame refuses.
    static OverlayCompositorCommandList fromTileFrame(std::shared_ptr<const InkTileFrame> frame);

    // The message the host-facing log carries for a tile refusal code.
    static std::string reasonMessage(std::string_view reasonCode);
};

}  // namespace corvane
