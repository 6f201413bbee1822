#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvane::ink_math {

// The ink engines use a minimum, maximum and clamp that hand a NaN on instead of
// dropping it (std::min and std::max keep or drop a NaN depending on the argument order), so that
// a damaged value shows up in the result rather than being silently replaced.

// The smaller value; NaN when either is NaN.
inline double minKeepingNaN(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return b < a ? b : a;
}

// The larger value; NaN when either is NaN.
inline double maxKeepingNaN(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return b > a ? b : a;
}

// `value` within [low, high]; a NaN value stays NaN.
inline double clampKeepingNaN(double value, double low, double high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

// The nearest whole number as int64, halves away from zero; none when the value is not a number
// or does not fit.
inline std::optional<std::int64_t> roundToInt64(double value) {
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(rounded >= -kLimit && rounded < kLimit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

// How much of its full width a tapered stroke keeps at t (0 at the first sample, 1 at the
// last): 1 in the middle, down to 0.08 within `startTaper` of the start and `endTaper` of the end
// (each clamped to 0.01..1; 0 or less: no taper at that end).
inline double taperFactor(double t, double startTaper, double endTaper) {
    double s = 1.0;
    if (startTaper > 0.0) {
        s = clampKeepingNaN(t / clampKeepingNaN(startTaper, 0.01, 1.0), 0.0, 1.0);
    }
    double e = 1.0;
    if (endTaper > 0.0) {
        e = clampKeepingNaN((1.0 - t) / clampKeepingNaN(endTaper, 0.01, 1.0), 0.0, 1.0);
    }
    return maxKeepingNaN(minKeepingNaN(s, e), 0.08);
}

}  // namespace corvane::ink_math
