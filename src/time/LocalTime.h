#pragma once

#include <cstdint>
#include <optional>

#include "time/CivilTime.h"
#include "time/Instant.h"

namespace corvane {

// Local wall-clock time in the process's time zone (TZ), as the C library works it out. The
// C library may read the zone again on every call: a reader of many times converts them all
// with one zone rather than asking per value where that matters.

// The local fields of an instant; its UTC fields when the C library cannot place it.
CivilTime toLocalTime(Instant instant);

// What to do with a wall-clock time that the clock skipped (the hour it springs forward).
enum class SkippedLocalTime : std::uint8_t {
    refuse,  // such a time never happened: none
    moveOn,  // read it as the C library does: moved on by the length of the gap
};

// The instant at which the local clock shows `local`; none for an impossible date or time and
// beyond the C library's or Instant's range. In the hour a clock falls back, where a time shows
// twice, the earlier instant. A reader of many times uses one LocalZone instead.
std::optional<Instant> fromLocalTime(const CivilTime& local,
                                     SkippedLocalTime skipped = SkippedLocalTime::refuse);

}  // namespace corvane
