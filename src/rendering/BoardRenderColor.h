#pragma once

#include <vector>

#include "board/InkInputSample.h"
#include "rendering/canvas/ArgbColor.h"

namespace corvane {

// How every painter applies an opacity to a colour: the opacity, clamped to 0..1 (not a number
// counts as 0), multiplies the colour's own alpha byte, rounded half away from zero; red, green
// and blue stay. An opaque colour at 0.5 gets alpha 128.
ArgbColor boardColorWithOpacity(ArgbColor color, double opacity);

// The opacity of a ribbon stroke from its speed: each pair of neighbouring samples counts
// 1 / (speed × k + 1) clamped to 0.24..1, with the speed in logical pixels per millisecond and
// k the style's velocity opacity clamped to 0..2 (a pair without elapsed time counts 1); the
// result is the mean, clamped to 0.24..1. Fewer than two samples, or no velocity opacity, give 1.
double ribbonVelocityOpacity(const std::vector<InkInputSample>& samples, double velocityOpacity);

}  // namespace corvane
