// Smoothing and thinning of the samples that feed every brush kind but the calligraphy pen.
//
// Both stages work in place: smoothing reads each input sample before it overwrites it, and
// resampling keeps a subsequence, so neither needs a second array.
#pragma once

#include "corvane_ink.h"
#include "input.h"

namespace corvane_ink {

// Exponential moving average: positions in double precision, pressure, tilt and azimuth in single
// precision; `smoothing` is the weight of the previous smoothed sample, used up to 0.95.
void smooth_samples(SampleArray& samples, float smoothing);

// Keeps the first sample, every inner sample at least `spacing` away from the last kept one and
// the last sample unless it repeats the last kept one in every field. Fewer than 3 samples or a
// spacing of 0 or less keep everything.
void resample_samples(SampleArray& samples, float spacing);

// The sample path's preparation: smoothing, the unsmoothed position restored on the last sample
// (so the stroke ends where the pen lifted), then resampling.
void prepare_stroke_samples(SampleArray& samples, const NativePressurePenOptions& options);

}  // namespace corvane_ink
