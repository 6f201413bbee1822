#pragma once

#include <cstdint>

#include "time/Instant.h"

namespace corvane {

// How a time is written in a file: as local wall-clock time without a zone, or in UTC with a
// final "Z". A time read from a file keeps the notation it was read in, so that writing it back
// keeps its zone (and the order of times in the hour a clock falls back, where local texts
// repeat). Times taken from the clock are local.
enum class TimeNotation : std::uint8_t { local, utc };

// A time read from a file, with the notation to write it back in.
struct NotatedInstant {
    Instant instant;
    TimeNotation notation = TimeNotation::local;

    friend bool operator==(const NotatedInstant&, const NotatedInstant&) = default;
};

}  // namespace corvane
