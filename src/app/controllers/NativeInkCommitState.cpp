/*
 * Holds the last committed item with a capped count of its rejections, and sorts submit results
 * into paint, retain or fallback. The sorting is static and reads none of that state, so the
 * caller has to combine a retained frame with the retry count itself.
 */
#include "app/controllers/NativeInkCommitState.h"

namespace corvane {

void NativeInkCommitState::begin(BoardItemPtr item) {
    commitPreview_ = std::move(item);
    rejectionCount_ = 0;
}

bool NativeInkCommitState::registerRejectionAndShouldRetry() {
    // The count stops at 3: calls return true at 1 and 2, then false at 3 and on every later call
    // until a reset.
    if (rejectionCount_ <= kMaxRetries) {
        ++rejectionCount_;
    }
    return rejectionCount_ <= kMaxRetries;
}

NativeInkSubmitDisposition NativeInkCommitState::disposition(const NativeInkSubmitResult& result,
                                                             bool framePaintable,
                                                             bool frameHasCurrentItem,
                                                             bool nativeInkPaintingActive) {
    // Confirmed painting wins over every other condition, so the frame flags matter only when the
    // layer does not paint.
    if (result.nativePainting) {
        return NativeInkSubmitDisposition::paint;
    }
    if (shouldKeepFrame(result, framePaintable, frameHasCurrentItem, nativeInkPaintingActive)) {
        return NativeInkSubmitDisposition::retainFrame;
    }
    return NativeInkSubmitDisposition::fallback;
}

bool NativeInkCommitState::shouldKeepFrame(const NativeInkSubmitResult& result, bool framePaintable,
                                           bool frameHasCurrentItem, bool nativeInkPaintingActive) {
    // A result without a reason code compares unequal to the text, so it is not kept.
    return !frameHasCurrentItem && nativeInkPaintingActive && framePaintable && result.submitted &&
           result.commandCount > 0 && result.reasonCode == "native_not_visible";
}

}  // namespace corvane
