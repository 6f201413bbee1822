#include "board/BoardCommand.h"

#include <cstddef>

#include "board/BoardItemGeometry.h"
#include "board/FadingInkLifecycle.h"

namespace corvane {

BoardSessionPtr appendBoardItem(const BoardSessionPtr& session, const BoardItemPtr& item) {
    if (!item) {
        return session;
    }
    ItemList items;
    items.reserve(session->items().size() + 1);
    items.insert(items.end(), session->items().begin(), session->items().end());
    items.push_back(item);
    return session->replaceItems(std::move(items));
}

BoardSessionPtr UpdateTextAnnotationCommand::apply(const BoardSessionPtr& session) const {
    ItemList items;
    items.reserve(session->items().size());
    bool replaced = false;
    for (const BoardItemPtr& item : session->items()) {
        const TextAnnotationItem* text = item->asTextAnnotation();
        if (text != nullptr && text->id() == id_ && text->text() != text_) {
            items.push_back(std::make_shared<const TextAnnotationItem>(
                text->id(), text->createdAt(), text->tool(), text->style(), text->opacity(),
                text->anchor(), text_, text->fontSize(), text->createdAtNotation()));
            replaced = true;
        } else {
            items.push_back(item);
        }
    }
    return replaced ? session->replaceItems(std::move(items)) : session;
}

const std::shared_ptr<const ClearBoardCommand>& ClearBoardCommand::instance() {
    static const std::shared_ptr<const ClearBoardCommand> command =
        std::make_shared<const ClearBoardCommand>();
    return command;
}

BoardSessionPtr ClearBoardCommand::apply(const BoardSessionPtr& session) const {
    if (session->items().empty()) {
        return session;
    }
    return session->replaceItems(ItemList{});
}

BoardSessionPtr EraseAtCommand::apply(const BoardSessionPtr& session) const {
    // Most eraser positions hit nothing, so the survivors are copied only once an item is hit.
    const ItemList& all = session->items();
    ItemList kept;
    bool removed = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (BoardItemGeometry::hitTestEraser(*all[i], point_, radius_)) {
            if (!removed) {
                kept.reserve(all.size() - 1);
                kept.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        } else if (removed) {
            kept.push_back(all[i]);
        }
    }
    return removed ? session->replaceItems(std::move(kept)) : session;
}

BoardSessionPtr ExpireFadingInkCommand::apply(const BoardSessionPtr& session) const {
    ItemList kept;
    kept.reserve(session->items().size());
    bool removed = false;
    for (const BoardItemPtr& item : session->items()) {
        const StrokeItem* stroke = item->asStroke();
        if (stroke != nullptr && stroke->tool() == ToolKind::fadingPen &&
            FadingInkLifecycle::isExpired(*stroke, lifetime_, now_)) {
            removed = true;
        } else {
            kept.push_back(item);
        }
    }
    if (!removed) {
        return session;
    }
    return session->copyWith({.items = makeItemList(std::move(kept))});
}

}  // namespace corvane
