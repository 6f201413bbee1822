/*
 * Turns the host's loosely typed display maps into typed entries and then into the platform's
 * DisplayInfo. Reading is tolerant: a value of the wrong kind is treated as an empty map or list,
 * and the defaults fill the gaps.
 */
#include "native/MacOSNativeDisplayInfo.h"

#include "native/MacOSNativeContractReaders.h"
#include "platform/ChannelValue.h"

namespace corvane {

MacOSNativeDisplayInfo MacOSNativeDisplayInfo::fromObject(const toolkit::Value& object) {
    using namespace macos_contract;
    const toolkit::Map& map = channel_value::mapOrEmpty(object);
    // Only the scale falls back to 1, the other numbers to 0: a map with just id 5 and width 1440
    // reads as id "5", width 1440, height 0, scale 1.
    return MacOSNativeDisplayInfo{
        .id = readString(map, "id"),
        .x = readDouble(map, "x"),
        .y = readDouble(map, "y"),
        .width = readDouble(map, "width"),
        .height = readDouble(map, "height"),
        .visibleX = readDouble(map, "visibleX"),
        .visibleY = readDouble(map, "visibleY"),
        .visibleWidth = readDouble(map, "visibleWidth"),
        .visibleHeight = readDouble(map, "visibleHeight"),
        .scaleFactor = readDouble(map, "scaleFactor", 1.0),
        .primary = readBool(map, "primary"),
    };
}

std::vector<MacOSNativeDisplayInfo> MacOSNativeDisplayInfo::listFromObject(
    const toolkit::Value& object) {
    const toolkit::List& elements = channel_value::listOrEmpty(object);
    std::vector<MacOSNativeDisplayInfo> displays;
    displays.reserve(elements.size());
    for (const toolkit::Value& element : elements) {
        // Malformed elements are kept as default entries, so positions still match the host's
        // list.
        displays.push_back(fromObject(element));
    }
    return displays;
}

DisplayInfo MacOSNativeDisplayInfo::toDisplayInfo() const {
    return DisplayInfo{
        .displayId = id,
        .bounds = {x, y, width, height},
        .visibleBounds = {visibleX, visibleY, visibleWidth, visibleHeight},
        .scaleFactor = scaleFactor,
        .primary = primary,
    };
}

}  // namespace corvane
