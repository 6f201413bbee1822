// Single- and double-precision helpers with the exact rules the dab formulas rely on.
//
// The library never aborts on odd option values, so these helpers are total: unlike a clamp that
// asserts ordered bounds, they give a defined number for every input.
#pragma once

#include <cstdint>

namespace corvane_ink {

// Single-precision machine epsilon (2^-23).
inline constexpr float kFloatEpsilon = 1.1920929e-7f;

// The larger operand; when one operand is not a number the other one is returned.
template <typename T>
constexpr T max_num(T a, T b) {
    if (a != a) {
        return b;
    }
    if (b != b) {
        return a;
    }
    return a > b ? a : b;
}

// The smaller operand; when one operand is not a number the other one is returned.
template <typename T>
constexpr T min_num(T a, T b) {
    if (a != a) {
        return b;
    }
    if (b != b) {
        return a;
    }
    return a < b ? a : b;
}

// Keeps `value` within lo..hi. An option that is not a number falls to `lo`, so a corrupt option
// gives the weakest effect of its range instead of propagating into every dab. Bounds that are not
// ordered (possible only when a caller's bound is not a number) still give a defined result.
constexpr float clamp_option(float value, float lo, float hi) {
    if (value != value) {
        return lo;
    }
    if (value < lo) {
        value = lo;
    }
    if (value > hi) {
        value = hi;
    }
    return value;
}

}  // namespace corvane_ink
