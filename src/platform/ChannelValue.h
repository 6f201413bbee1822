#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/messaging/Value.h"

namespace corvane::channel_value {

// The forgiving readers of what the host sends: each takes one decoded value and gives what it
// can read, or nothing, and the caller picks its default. None of them throws. Rules side by
// side (a "text" is a string value):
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
//
// Doubles outside the 64-bit range, NaN and the infinities never become integers: a cast would be
// undefined, so they read as nothing and the caller's fallback applies.
std::optional<bool> boolean(const toolkit::Value& value);
std::optional<std::int64_t> integer(const toolkit::Value& value);
std::optional<std::int64_t> roundedInteger(const toolkit::Value& value);
std::optional<double> real(const toolkit::Value& value);
std::optional<std::string> text(const toolkit::Value& value);

// The value itself when it is a map (or a list), else an empty one that lives for the program.
const toolkit::Map& mapOrEmpty(const toolkit::Value& value);
const toolkit::List& listOrEmpty(const toolkit::Value& value);

}  // namespace corvane::channel_value
