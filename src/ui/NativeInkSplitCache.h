#pragma once

#include <QSizeF>

#include "app/controllers/NativeInkFrameComposer.h"
#include "board/BoardSession.h"

namespace corvane {

// The board parted between the host's native ink layer and the in-app surface, kept while what
// the parting reads stays the same: the session object (its items, visibility and background,
// none of which change without a new one) and the viewport. Parting asks the router about every
// item, so on a large board it is done once per change, not at each of the several places a frame
// and a submission use it. The router's other inputs must be fixed for the cache's life.
class NativeInkSplitCache {
  public:
    explicit NativeInkSplitCache(NativeInkFrameComposer::CanRoute canRoute);

    // The parts of `session` at `viewport`, parted again only when either differs from the last.
    const NativeInkFrameComposer::Split& of(const BoardSessionPtr& session, QSizeF viewport);

  private:
    NativeInkFrameComposer::CanRoute canRoute_;
    BoardSessionPtr session_;
    QSizeF viewport_;
    NativeInkFrameComposer::Split split_;
};

}  // namespace corvane
