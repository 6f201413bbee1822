/*
 * Turns a submit result into answers about who paints the ink: whether the native layer takes
 * over, which code explains why not, and whether the page shows its own ink again. The functions
 * keep no state, and the answer of the first feeds the other two as nativePainting.
 */
#include "app/controllers/NativeInkSubmitPolicy.h"

namespace corvane {

bool NativeInkSubmitPolicy::shouldUseNativePaintingAfterSubmit(
    const std::optional<OverlayCompositorState>& state, bool submitted) {
    return submitted && state.has_value() && state->nativeInkVisiblePaintingReady() &&
           state->lastUnsupportedCommandCount == 0;
}

std::optional<std::string> NativeInkSubmitPolicy::nativePaintingRejectionReasonCode(
    std::optional<std::string> reasonCode, const std::optional<OverlayCompositorState>& state,
    bool submitted, bool nativePainting) {
    if (submitted && !nativePainting && state.has_value() && state->nativeInkPaintingReady() &&
        !state->nativeInkVisiblePaintingReady()) {
        return "native_not_visible";
    }
    return reasonCode;
}

bool NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
    const std::optional<std::string>& reasonCode, bool nativePainting) {
    if (nativePainting) {
        return false;
    }
    // An absent code differs from both strings and so answers true; only these two codes leave the
    // suppression on.
    return reasonCode != "unsupported_commands" && reasonCode != "native_not_visible";
}

}  // namespace corvane
