/*
 * Decodes single host values leniently: a wrong type gives a fallback, an empty container, no time
 * or false. Only macOSDisplayBoundsMap encodes, for frames sent to the host.
 */
#include "native/MacOSNativeValueMappers.h"

#include "platform/ChannelValue.h"

namespace corvane {

toolkit::Map macOSMapValue(const toolkit::Value& value) {
    // Copies the map, so the result does not depend on the lifetime of `value`.
    return channel_value::mapOrEmpty(value);
}

std::int64_t macOSIntValue(const toolkit::Value& value, std::int64_t fallback) {
    return channel_value::roundedInteger(value).value_or(fallback);
}

std::optional<Instant> macOSDateTimeFromEpochMs(const toolkit::Value& value) {
    // The fallback -1 sends unreadable values into the negative check below, while 0 stays valid
    // as the epoch itself.
    const std::int64_t milliseconds = macOSIntValue(value, -1);
    std::int64_t micros = 0;
    // 1500 ms becomes 1500000 micros; a product beyond 64 bits is detected here, since plain
    // signed overflow would be undefined.
    if (milliseconds < 0 || __builtin_mul_overflow(milliseconds, std::int64_t{1000}, &micros)) {
        return std::nullopt;
    }
    return instantFromEpochMicros(micros);
}

std::vector<std::string> macOSStringListValue(const toolkit::Value& value) {
    std::vector<std::string> strings;
    for (const toolkit::Value& element : channel_value::listOrEmpty(value)) {
        if (const std::string* text = element.asString()) {
            strings.push_back(*text);
        }
    }
    return strings;
}

bool macOSIsTrue(const toolkit::Value& value) {
    const bool* flag = value.asBool();
    return flag != nullptr && *flag;
}

toolkit::Map macOSDisplayBoundsMap(const DisplayBounds& bounds) {
    return toolkit::Map{
        {"x", bounds.x}, {"y", bounds.y}, {"width", bounds.width}, {"height", bounds.height}};
}

}  // namespace corvane
