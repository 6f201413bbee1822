#pragma once

#include "app/controllers/NativeInkFrame.h"
#include "board/BoardItem.h"

namespace corvane {

// What the board page does with a submit result.
enum class NativeInkSubmitDisposition {
    paint,        // the native layer now paints the board
    retainFrame,  // keep the committed item on screen and send the frame again
    fallback,     // stop native painting; the in-app surface paints
};

// The item just committed while the native layer has not confirmed it, and how many re-sends
// of it were rejected. UI thread only.
class NativeInkCommitState {
  public:
    static constexpr int kMaxRetries = 2;

    // A new preview (none allowed) with a fresh retry count.
    void begin(BoardItemPtr item);
    void clearPreview() { commitPreview_ = nullptr; }
    void resetRetries() { rejectionCount_ = 0; }
    // Counts the rejection; the first two are retried, the third is not.
    bool registerRejectionAndShouldRetry();

    const BoardItemPtr& commitPreview() const { return commitPreview_; }
    int rejectionCount() const { return rejectionCount_; }

    static NativeInkSubmitDisposition disposition(const NativeInkSubmitResult& result,
                                                  bool framePaintable, bool frameHasCurrentItem,
                                                  bool nativeInkPaintingActive);
    // Only a frame without an item in progress that the painting layer took, but could not show
    // because it is hidden, is kept and sent again.
    static bool shouldKeepFrame(const NativeInkSubmitResult& result, bool framePaintable,
                                bool frameHasCurrentItem, bool nativeInkPaintingActive);

  private:
    BoardItemPtr commitPreview_;
    int rejectionCount_ = 0;
};

}  // namespace corvane
