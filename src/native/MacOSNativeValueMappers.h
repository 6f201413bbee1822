#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DisplayBounds.h"
#include "time/Instant.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// Decoders of host reply values, shared by the services and the recording readers.

// The value when it is a map, else an empty map.
toolkit::Map macOSMapValue(const toolkit::Value& value);
// An integer unchanged; a double rounded to the nearest integer, halves away from zero; anything
// else (texts, NaN, infinities, doubles beyond 64 bits) the fallback.
std::int64_t macOSIntValue(const toolkit::Value& value, std::int64_t fallback = 0);
// macOSIntValue with fallback -1 as milliseconds after the Unix epoch; a negative count, or one
// too large for the time type, gives no time.
std::optional<Instant> macOSDateTimeFromEpochMs(const toolkit::Value& value);
// The string elements of a list in order (others dropped); anything else an empty list.
std::vector<std::string> macOSStringListValue(const toolkit::Value& value);
// True exactly for the boolean true: 1, "true" and null are false.
bool macOSIsTrue(const toolkit::Value& value);

// The frame map the host takes: "x", "y", "width", "height" as doubles.
toolkit::Map macOSDisplayBoundsMap(const DisplayBounds& bounds);

}  // namespace corvane
