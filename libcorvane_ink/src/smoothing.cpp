/*
 * Prepares a stroke's samples in place, with no second array. The three functions share the
 * caller's array: smoothing rewrites the fields of each sample, and thinning then moves the
 * survivors forward and cuts off the tail. Because thinning comes second, it measures distances
 * between smoothed positions, with the last position already put back.
 */
#include "smoothing.h"

#include <math.h>

#include <cstddef>

#include "float_math.h"

namespace corvane_ink {

void smooth_samples(SampleArray& samples, float smoothing) {
    if (samples.size() < 2) {
        return;
    }
    // The cap of 0.95 leaves each new sample a weight of at least 0.05, so the stroke cannot
    // freeze at its first sample.
    const float a = clamp_option(smoothing, 0.0f, 0.95f);
    const double wide_a = static_cast<double>(a);
    const double b = 1.0 - wide_a;
    const float narrow_b = static_cast<float>(b);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const InputSample& previous = samples[i - 1];
        InputSample& current = samples[i];
        // With smoothing 0.5, x values 0, 10, 10 become 0, 5, 7.5.
        current.x = previous.x * wide_a + current.x * b;
        current.y = previous.y * wide_a + current.y * b;
        current.pressure = previous.pressure * a + current.pressure * narrow_b;
        current.tiltX = previous.tiltX * a + current.tiltX * narrow_b;
        current.tiltY = previous.tiltY * a + current.tiltY * narrow_b;
        current.azimuth = previous.azimuth * a + current.azimuth * narrow_b;
    }
}

void resample_samples(SampleArray& samples, float spacing) {
    const std::size_t count = samples.size();
    if (count < 3 || spacing <= 0.0f) {
        return;
    }
    const double min_distance = static_cast<double>(spacing);
    std::size_t kept = 1;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const InputSample& last_kept = samples[kept - 1];
        const double dx = samples[i].x - last_kept.x;
        const double dy = samples[i].y - last_kept.y;
        if (sqrt(dx * dx + dy * dy) >= min_distance) {
            // kept never exceeds i, so this write cannot overwrite a sample still to be read.
            samples[kept] = samples[i];
            ++kept;
        }
    }
    if (!same_sample(samples[count - 1], samples[kept - 1])) {
        samples[kept] = samples[count - 1];
        ++kept;
    }
    samples.truncate(kept);
}

void prepare_stroke_samples(SampleArray& samples, const NativePressurePenOptions& options) {
    if (samples.empty()) {
        return;
    }
    const double last_x = samples.back().x;
    const double last_y = samples.back().y;
    smooth_samples(samples, options.smoothing);
    samples.back().x = last_x;
    samples.back().y = last_y;
    resample_samples(samples, options.resampleSpacing);
}

}  // namespace corvane_ink
