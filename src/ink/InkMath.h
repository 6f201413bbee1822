#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvane::ink_math {

// The ink engines are specified with a minimum, maximum and clamp that hand a NaN on instead of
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

}  // namespace corvane::ink_math
