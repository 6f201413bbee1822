#pragma once

#include "time/Instant.h"

namespace corvane {

// A duration that says which lifetime it is. Frames are built with two lifetimes side by side;
// giving each its own type makes passing one for the other, or a bare duration, fail to compile.
template <class Which>
class NamedLifetime {
  public:
    constexpr explicit NamedLifetime(Duration duration) : duration_(duration) {}

    constexpr Duration duration() const { return duration_; }

  private:
    Duration duration_;
};

// How long a stroke of the fading pen stays after it was drawn.
using FadingInkLifetime = NamedLifetime<struct FadingInkLifetimeTag>;
// How long a point of the laser trail stays.
using LaserTrailLifetime = NamedLifetime<struct LaserTrailLifetimeTag>;

}  // namespace corvane
