/*
 * Stamps outgoing native ink frames with a rising sequence number, and divides a session's items
 * into two sessions by the answers of a routing predicate. The two jobs share no state: split is
 * static, and its native part comes back to compose as an input, while compose alone advances the
 * counter.
 */
#include "app/controllers/NativeInkFrameComposer.h"

#include <utility>
#include <vector>

#include "board/ItemList.h"

namespace corvane {

namespace {

// The part is filtered from this same session, so an equal size means that nothing was dropped and
// no copy is needed. Five items split 5 and 0 give the session itself and a copy with an empty
// list.
BoardSessionPtr withPart(const BoardSessionPtr& session, ItemList part) {
    if (part.size() == session->items().size()) {
        return session;
    }
    BoardSessionChanges changes;
    changes.items = makeItemList(std::move(part));
    return session->copyWith(changes);
}

}  // namespace

NativeInkFrame NativeInkFrameComposer::compose(const Inputs& inputs) {
    // Raised before use, so the first frame carries 1 and 0 means that no frame was composed yet.
    ++sequence_;
    NativeInkFrame frame;
    frame.sequence = sequence_;
    frame.session = inputs.nativeSession;
    frame.currentItem = inputs.currentItem;
    frame.width = inputs.width;
    frame.height = inputs.height;
    frame.timestamp = inputs.now;
    frame.laserTrail = LaserTrail::empty();
    frame.laserTrailLifetime = inputs.laserTrailLifetime;
    frame.fadingInkLifetime = inputs.fadingInkLifetime;
    return frame;
}

NativeInkFrameComposer::Split NativeInkFrameComposer::split(const BoardSessionPtr& session,
                                                            const CanRoute& canRoute) {
    // Both parts share the chunks they keep whole with the session's list; the second pass
    // reads the answers of the first, in the same order.
    const ItemList& items = session->items();
    std::vector<bool> routable;
    routable.reserve(items.size());
    ItemList native = items.filtered([&](const BoardItemPtr& item) {
        routable.push_back(canRoute(item));
        return routable.back();
    });
    std::size_t next = 0;
    ItemList vellum = items.filtered([&](const BoardItemPtr&) { return !routable[next++]; });
    return {.native = withPart(session, std::move(native)),
            .vellum = withPart(session, std::move(vellum))};
}

}  // namespace corvane
