/*
 * Keeps the last split and computes it anew only for a different session or viewport.
 */
#include "ui/NativeInkSplitCache.h"

#include <utility>

namespace corvane {

NativeInkSplitCache::NativeInkSplitCache(NativeInkFrameComposer::CanRoute canRoute)
    : canRoute_(std::move(canRoute)) {}

// The reference is to the stored split, which a later call may overwrite.
const NativeInkFrameComposer::Split& NativeInkSplitCache::of(const BoardSessionPtr& session,
                                                             QSizeF viewport) {
    if (session != session_ || viewport != viewport_) {
        split_ = NativeInkFrameComposer::split(session, canRoute_);
        session_ = session;
        viewport_ = viewport;
    }
    return split_;
}

}  // namespace corvane
