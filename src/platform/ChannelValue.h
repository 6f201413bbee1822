#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/messaging/ChannelValueReader.h"
#include "toolkit/messaging/Value.h"

namespace corvane::channel_value {

// The forgiving readers of what the host sends, under the App's contract rules
// (toolkit/messaging/ChannelValueReader.h): each takes one decoded value and gives what it can
// read, or nothing, and the caller picks its default. None of them throws. Side by side (a
// "text" is a string value):
//
//   reader          bool     int        double                    text                 other
//   boolean         itself   not 0      not 0 (NaN too)           "true" in any case   none
//   integer         none     itself     finite, in range,         decimal or 0x hex    none
//                                       truncated toward zero     integer
//   roundedInteger  none     itself     finite, in range, halves  none                 none
//                                       away from zero
//   real            none     converted  itself (NaN, inf kept)    decimal real, NaN,   none
//                                                                 Infinity
//   text            "true"   "5"        "2.5", "2.0"              itself               null:
//                   "false"                                                            none
inline std::optional<bool> boolean(const toolkit::Value& value) {
    return toolkit::kAppContractReader.boolean(value);
}
inline std::optional<std::int64_t> integer(const toolkit::Value& value) {
    return toolkit::kAppContractReader.integer(value);
}
inline std::optional<std::int64_t> roundedInteger(const toolkit::Value& value) {
    return toolkit::kAppContractReader.roundedInteger(value);
}
inline std::optional<double> real(const toolkit::Value& value) {
    return toolkit::kAppContractReader.real(value);
}
inline std::optional<std::string> text(const toolkit::Value& value) {
    return toolkit::kAppContractReader.text(value);
}

// The value itself when it is a map (or a list), else an empty one that lives for the program.
const toolkit::Map& mapOrEmpty(const toolkit::Value& value);
const toolkit::List& listOrEmpty(const toolkit::Value& value);

}  // namespace corvane::channel_value
