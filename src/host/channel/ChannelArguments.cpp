/*
 * Reads typed values out of one call's arguments, where a missing map, a missing key or a wrong
 * kind ends in a fallback. Single values go through at() and then a lenient reader, while the list
 * readers take a whole list or nothing. Only a pointer to the map is kept, but texts, lists and
 * regions are returned as copies.
 */
#include "host/channel/ChannelArguments.h"

#include <algorithm>

namespace corvane::host {

namespace {

// at() returns a reference, so a miss needs a null value that outlives the call.
const toolkit::Value kNull;

bool isList(const toolkit::Value& value, const toolkit::List** list) {
    *list = value.asList();
    return *list != nullptr;
}

// An empty list passes too.
bool allMaps(const toolkit::List& list) {
    return std::all_of(list.begin(), list.end(),
                       [](const toolkit::Value& item) { return item.asMap() != nullptr; });
}

}  // namespace

ChannelArguments::ChannelArguments(const toolkit::Value& arguments) : map_(arguments.asMap()) {}

const toolkit::Value& ChannelArguments::at(std::string_view key) const {
    if (map_ == nullptr) {
        return kNull;
    }
    const toolkit::Value* value = map_->find(key);
    return value != nullptr ? *value : kNull;
}

bool ChannelArguments::boolean(std::string_view key, bool fallback) const {
    return readBool(at(key)).value_or(fallback);
}

double ChannelArguments::number(std::string_view key, double fallback) const {
    return readNumber(at(key)).value_or(fallback);
}

std::int64_t ChannelArguments::integer(std::string_view key, std::int64_t fallback) const {
    return readInteger(at(key)).value_or(fallback);
}

std::string ChannelArguments::text(std::string_view key, std::string fallback) const {
    if (auto text = readText(at(key))) {
        return std::move(*text);
    }
    return fallback;
}

Rect ChannelArguments::bounds() const {
    Rect rect;
    if (const toolkit::Map* nested = at("bounds").asMap()) {
        const ChannelArguments inner(nested);
        rect = {inner.number("x", 0), inner.number("y", 0), inner.number("width", 0),
                inner.number("height", 0)};
    } else {
        rect = {number("x", 0), number("y", 0), number("width", 1), number("height", 1)};
    }
    // A "bounds" map holding only x 10 reads as 10, 0, 0, 0 and leaves here as 10, 0, 1, 1.
    rect.width = std::max(rect.width, 1.0);
    rect.height = std::max(rect.height, 1.0);
    return rect;
}

toolkit::List ChannelArguments::commandPayloads() const {
    const toolkit::List* list = nullptr;
    // isList() fills the pointer before allMaps() uses it, and the || stops at anything that is
    // not a list, so a null pointer is not followed.
    if (!isList(at("commands"), &list) || !allMaps(*list)) {
        return {};
    }
    return *list;
}

std::vector<WindowInteractiveRegion> ChannelArguments::interactiveRegions() const {
    const toolkit::List* list = nullptr;
    if (!isList(at("regions"), &list) || !allMaps(*list)) {
        return {};
    }
    std::vector<WindowInteractiveRegion> regions;
    for (const toolkit::Value& item : *list) {
        const toolkit::Map& map = *item.asMap();
        const auto coordinate = [&map](std::string_view key) {
            return readNumber(map.get(key)).value_or(0.0);
        };
        const WindowInteractiveRegion region{coordinate("left"), coordinate("top"),
                                             coordinate("right"), coordinate("bottom")};
        // Left 5 with right 5 has no width and is dropped, as is a region with swapped edges.
        if (region.left < region.right && region.top < region.bottom) {
            regions.push_back(region);
        }
    }
    return regions;
}

}  // namespace corvane::host
