/*
 * Supplies the system time, rounded down to the microsecond, or one fixed instant as callable
 * clocks.
 */
#include "time/Clock.h"

#include <chrono>

namespace corvane {

Instant systemNow() {
    return instantFromSystemTime(std::chrono::system_clock::now());
}

Clock systemClock() {
    return [] { return systemNow(); };
}

Clock fixedClock(Instant instant) {
    return [instant] { return instant; };
}

}  // namespace corvane
