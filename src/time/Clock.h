#pragma once

#include <functional>

#include "time/Instant.h"

namespace corvane {

// Where the application reads the current time: every component that stamps or ages something
// takes a clock, so that tests and tools can fix it. Called on the thread that owns the
// component; the system clock may be called from any thread.
using Clock = std::function<Instant()>;

// The system clock now, rounded down to the microsecond.
Instant systemNow();

Clock systemClock();
// A clock that always reads `instant`.
Clock fixedClock(Instant instant);

}  // namespace corvane
