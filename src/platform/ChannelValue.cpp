/*
 * Gives map and list access by reference, without copying; a value of another type yields a shared
 * static empty container that outlives the call.
 */
#include "platform/ChannelValue.h"

namespace corvane::channel_value {

const toolkit::Map& mapOrEmpty(const toolkit::Value& value) {
    static const toolkit::Map kEmpty;
    const toolkit::Map* map = value.asMap();
    return map != nullptr ? *map : kEmpty;
}

const toolkit::List& listOrEmpty(const toolkit::Value& value) {
    static const toolkit::List kEmpty;
    const toolkit::List* list = value.asList();
    return list != nullptr ? *list : kEmpty;
}

}  // namespace corvane::channel_value
