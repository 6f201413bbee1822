#include "support/TestTimeZone.h"

#include <cstdlib>
#include <ctime>

namespace {

// Runs before main, so before any test reads or writes a local time.
const bool kTimeZoneSet = [] {
    ::setenv("TZ", corvane::testing::kTestTimeZone, 1);
    ::tzset();
    return true;
}();

}  // namespace
