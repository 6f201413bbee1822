#pragma once

#include <optional>
#include <string>

#include "platform/OverlayCompositorState.h"

namespace corvane {

// The decisions on a submit result.
class NativeInkSubmitPolicy {
  public:
    // The submit went through, and the layer paints visibly with no unsupported command.
    static bool shouldUseNativePaintingAfterSubmit(
        const std::optional<OverlayCompositorState>& state, bool submitted);
    // "native_not_visible" for a layer that took the frame and could paint it but is hidden;
    // otherwise the given code.
    static std::optional<std::string> nativePaintingRejectionReasonCode(
        std::optional<std::string> reasonCode, const std::optional<OverlayCompositorState>& state,
        bool submitted, bool nativePainting);
    // Whether the page stops hiding its own ink ahead of the host's confirmation.
    static bool shouldDisableOptimisticSuppressionAfterSubmit(
        const std::optional<std::string>& reasonCode, bool nativePainting);
};

}  // namespace corvane
