/*
 * Filters one text annotation out of a session and remembers the last input with its answer, so
 * that a repeated call returns the same pointer without copying.
 */
#include "ui/SessionWithoutAnnotation.h"

#include <utility>

namespace corvane {

BoardSessionPtr SessionWithoutAnnotation::of(const BoardSessionPtr& current,
                                             const std::optional<std::string>& omitted) {
    if (!omitted) {
        source_.reset();
        result_.reset();
        return current;
    }
    if (current == source_ && *omitted == omits_) {
        return result_;
    }
    ItemList shown;
    shown.reserve(current->items().size());
    for (const BoardItemPtr& item : current->items()) {
        // The id counts only for text annotations; another kind of item that shares it stays in.
        if (item->asTextAnnotation() == nullptr || item->id() != *omitted) {
            shown.push_back(item);
        }
    }
    source_ = current;
    omits_ = *omitted;
    result_ = shown.size() == current->items().size()
                  ? current
                  : current->copyWith({.items = makeItemList(std::move(shown))});
    return result_;
}

}  // namespace corvane
