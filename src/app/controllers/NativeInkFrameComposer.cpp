#include "app/controllers/NativeInkFrameComposer.h"

#include <algorithm>

#include "board/ItemList.h"

namespace corvane {

namespace {

BoardSessionPtr withItemsWhere(const BoardSessionPtr& session,
                               const NativeInkFrameComposer::CanRoute& canRoute, bool routable) {
    const ItemList& items = session->items();
    ItemList kept;
    kept.reserve(items.size());
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                 [&](const BoardItemPtr& item) { return canRoute(item) == routable; });
    if (kept.size() == items.size()) {
        return session;
    }
    // The split is a view for painting, not an edit: no undo step.
    BoardSessionChanges changes;
    changes.items = makeItemList(std::move(kept));
    return session->copyWith(changes);
}

}  // namespace

NativeInkFrame NativeInkFrameComposer::compose(const Inputs& inputs) {
    ++sequence_;
    NativeInkFrame frame;
    frame.sequence = sequence_;
    frame.session = nativeSession(inputs.session, inputs.canRoute);
    frame.currentItem = inputs.currentItem;
    frame.width = inputs.width;
    frame.height = inputs.height;
    frame.timestamp = inputs.now;
    frame.laserTrail = LaserTrail::empty();
    frame.laserTrailLifetime = inputs.laserTrailLifetime;
    frame.fadingInkLifetime = inputs.fadingInkLifetime;
    return frame;
}

BoardSessionPtr NativeInkFrameComposer::nativeSession(const BoardSessionPtr& session,
                                                      const CanRoute& canRoute) {
    return withItemsWhere(session, canRoute, true);
}

BoardSessionPtr NativeInkFrameComposer::vellumSession(const BoardSessionPtr& session,
                                                      const CanRoute& canRoute) {
    return withItemsWhere(session, canRoute, false);
}

}  // namespace corvane
