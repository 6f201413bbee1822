#pragma once

#include <memory>
#include <vector>

#include "board/BoardItem.h"

namespace corvane {

// The item lists of a board session: shared, never modified once made. Two lists are the same
// when they hold the same item objects in the same order.
using ItemList = std::vector<BoardItemPtr>;
using SharedItemList = std::shared_ptr<const ItemList>;

inline SharedItemList makeItemList(ItemList items) {
    return std::make_shared<const ItemList>(std::move(items));
}

// True when both lists hold the identical item objects in the same order.
inline bool holdSameItems(const ItemList& a, const ItemList& b) {
    return a == b;  // shared_ptr equality compares the objects' addresses
}

}  // namespace corvane
