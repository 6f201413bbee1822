// The pressure curve of the brush options.
#pragma once

#include "input.h"

namespace corvane_ink {

// The pressure curve's parameters, read together from the options record.
struct PressureCurve {
    float pressureMin;
    float pressureMax;
    float pressureGamma;
};

// Maps the sample's pressure through the curve into 0..1; a sample without reported pressure
// gives 1.
float normalize_pressure(const InputSample& sample, const PressureCurve& curve);

}  // namespace corvane_ink
