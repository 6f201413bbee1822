/*
 * Computes the next board session by building a new item list and handing it to the session, which
 * itself stays unchanged. Update, erase and expiry walk the list with a callback that also sets a
 * flag when it changes or drops an item. The flag is read only after the walk, and if it is unset
 * the new list is discarded and the given session pointer returned.
 */
#include "board/BoardCommand.h"

#include <utility>

#include "board/BoardItemGeometry.h"
#include "board/FadingInkLifecycle.h"

namespace corvane {

BoardSessionPtr appendBoardItem(const BoardSessionPtr& session, const BoardItemPtr& item) {
    if (!item) {
        return session;
    }
    // The copy shares every chunk of the current list; only the last one is copied to take the
    // new item.
    ItemList items = session->items();
    items.push_back(item);
    return session->replaceItems(std::move(items));
}

BoardSessionPtr UpdateTextAnnotationCommand::apply(const BoardSessionPtr& session) const {
    bool replaced = false;
    // An empty pointer from the callback means that the item stays as it is.
    ItemList items = session->items().withReplacements([&](const BoardItemPtr& item) {
        const TextAnnotationItem* text = item->asTextAnnotation();
        if (text == nullptr || text->id() != id_ || text->text() == text_) {
            return BoardItemPtr();
        }
        replaced = true;
        // Every field but the text is carried over. The notation must be passed too, since leaving
        // it out would silently reset it to local.
        return BoardItemPtr(std::make_shared<const TextAnnotationItem>(
            text->id(), text->createdAt(), text->tool(), text->style(), text->opacity(),
            text->anchor(), text_, text->fontSize(), text->createdAtNotation()));
    });
    return replaced ? session->replaceItems(std::move(items)) : session;
}

const std::shared_ptr<const ClearBoardCommand>& ClearBoardCommand::instance() {
    static const std::shared_ptr<const ClearBoardCommand> command =
        std::make_shared<const ClearBoardCommand>();
    return command;
}

BoardSessionPtr ClearBoardCommand::apply(const BoardSessionPtr& session) const {
    // Replacing an empty list with another would add an undo step that changes nothing.
    if (session->items().empty()) {
        return session;
    }
    return session->replaceItems(ItemList{});
}

BoardSessionPtr EraseAtCommand::apply(const BoardSessionPtr& session) const {
    bool removed = false;
    ItemList kept = session->items().filtered([&](const BoardItemPtr& item) {
        const bool hit = BoardItemGeometry::hitTestEraser(*item, point_, radius_);
        removed = removed || hit;
        return !hit;
    });
    return removed ? session->replaceItems(std::move(kept)) : session;
}

BoardSessionPtr ExpireFadingInkCommand::apply(const BoardSessionPtr& session) const {
    bool removed = false;
    ItemList kept = session->items().filtered([&](const BoardItemPtr& item) {
        const StrokeItem* stroke = item->asStroke();
        // The null check must come first, because items other than strokes reach this line too.
        const bool expired = stroke != nullptr && stroke->tool() == ToolKind::fadingPen &&
                             FadingInkLifecycle::isExpired(*stroke, lifetime_, now_);
        removed = removed || expired;
        return !expired;
    });
    if (!removed) {
        return session;
    }
    return session->copyWith({.items = makeItemList(std::move(kept))});
}

}  // namespace corvane
