#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/messaging/Value.h"

namespace corvane::macos_contract {

// The readers of one key of a host map, each with the fallback its callers rely on. A missing
// key reads as null. They build on channel_value (the table of rules is there).

// true when a bool is true, a number is not 0, or a text is "true" in any case; other kinds
// give the fallback.
bool readBool(const toolkit::Map& map, std::string_view key, bool fallback = false);
// A text unchanged; null the fallback; any other value its text form (5 reads "5").
std::string readString(const toolkit::Map& map, std::string_view key,
                       std::string_view fallback = "");
// Null stays absent; any other value its text form.
std::optional<std::string> readNullableString(const toolkit::Map& map, std::string_view key);
// An integer; a double truncated toward zero; a text holding an integer; anything else 0.
std::int64_t readInt(const toolkit::Map& map, std::string_view key);
// A number; a text holding a number; anything else the fallback.
double readDouble(const toolkit::Map& map, std::string_view key, double fallback = 0.0);

}  // namespace corvane::macos_contract
