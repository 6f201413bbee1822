#pragma once

#include <cstdint>
#include <optional>

#include "time/CivilTime.h"
#include "time/Instant.h"
#include "time/LocalTime.h"

namespace corvane {

// The process's time zone (TZ) as it stands when the zone is made: a reader or writer of many
// local times makes one and converts them all with it, so that the C library is asked for the
// zone once and then only for the offset of an instant, never re-reading the zone per value.
// The last hour looked up is remembered, which makes the times of one file (mostly seconds
// apart) cost a few additions each. Not for use by two threads at once.
class LocalZone {
  public:
    LocalZone();

    // The local fields of an instant; its UTC fields where the C library cannot place it.
    CivilTime toLocal(Instant instant) const;

    // The instant at which the local clock shows `local`; none for an impossible date or time
    // and beyond the C library's or Instant's range. Where the clock falls back and a time shows
    // twice, the earlier instant; a time the clock skipped is refused or moved on by the length
    // of the gap, as `skipped` says.
    std::optional<Instant> fromLocal(const CivilTime& local,
                                     SkippedLocalTime skipped = SkippedLocalTime::refuse) const;

  private:
    struct Resolved {
        std::int64_t utcSeconds;
        std::int64_t offsetSeconds;
        bool unique;  // the only instant showing that time (neither skipped nor shown twice)
    };
    std::optional<std::int64_t> offsetAt(std::int64_t utcSeconds) const;
    std::optional<Resolved> resolve(std::int64_t localSeconds, SkippedLocalTime skipped) const;

    // The offset of every instant in one UTC hour, and of every local time in one local hour,
    // keyed by the hour's first second; an hour with a change of offset is never kept.
    mutable std::optional<std::int64_t> utcHour_;
    mutable std::int64_t utcHourOffset_ = 0;
    mutable std::optional<std::int64_t> localHour_;
    mutable std::int64_t localHourOffset_ = 0;
};

}  // namespace corvane
