/*
 * Each reader looks up one key, lets channel_value attempt the conversion, and turns an empty
 * result into the fallback, so a missing key and an unconvertible value end alike and no caller
 * needs a presence check.
 */
#include "native/MacOSNativeContractReaders.h"

#include "platform/ChannelValue.h"

namespace corvane::macos_contract {

bool readBool(const toolkit::Map& map, std::string_view key, bool fallback) {
    return channel_value::boolean(map.get(key)).value_or(fallback);
}

std::string readString(const toolkit::Map& map, std::string_view key, std::string_view fallback) {
    // The fallback is a view, so it is copied into an owned string.
    return channel_value::text(map.get(key)).value_or(std::string(fallback));
}

std::optional<std::string> readNullableString(const toolkit::Map& map, std::string_view key) {
    return channel_value::text(map.get(key));
}

std::int64_t readInt(const toolkit::Map& map, std::string_view key) {
    return channel_value::integer(map.get(key)).value_or(0);
}

double readDouble(const toolkit::Map& map, std::string_view key, double fallback) {
    return channel_value::real(map.get(key)).value_or(fallback);
}

}  // namespace corvane::macos_contract
