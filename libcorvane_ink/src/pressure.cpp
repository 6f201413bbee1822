#include "pressure.h"

#include <math.h>

#include "float_math.h"

namespace corvane_ink {

float normalize_pressure(const InputSample& sample, const PressureCurve& curve) {
    if (!sample.pressureAvailable) {
        return 1.0f;
    }
    const float lo = clamp_option(curve.pressureMin, 0.0f, 1.0f);
    // The epsilon keeps the input range from collapsing, so the division below is never by zero.
    const float hi = clamp_option(curve.pressureMax, lo + kFloatEpsilon, 2.0f);
    const float gamma = clamp_option(curve.pressureGamma, 0.1f, 4.0f);
    const float t = (clamp_option(sample.pressure, lo, hi) - lo) / (hi - lo);
    return clamp_option(powf(t, gamma), 0.0f, 1.0f);
}

}  // namespace corvane_ink
