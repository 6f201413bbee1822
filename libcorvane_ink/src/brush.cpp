/*
 * Turns one stroke's samples into dabs, one for each sample that remains, by one of two routes
 * chosen from the brush kind. The calligraphy route reads its widths and nib angle straight from
 * the options and leaves the samples alone. The other route lets prepare_stroke_samples rework the
 * array first, then combines pressure, speed, taper and the kind's own rules for each dab. Both
 * routes allocate the output for the full count before filling it, so a failed allocation is the
 * only way to fail.
 */
#include "brush.h"

#include <math.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "brush_dynamics.h"
#include "float_math.h"
#include "pressure.h"
#include "smoothing.h"

namespace corvane_ink {

namespace {

// Pi/4 radians, or 45 degrees: the angle added to the direction of travel when neither the pen nor
// the options give the nib a rotation.
constexpr float kQuarterTurn = 0.7853982f;

// The padding after `grain` is not set: the interface leaves its content unspecified.
void write_dab(NativeInkDab& dab, double x, double y, float radius, float opacity, float velocity,
               float rotation, float aspect_ratio, float hardness, float grain) {
    dab.x = x;
    dab.y = y;
    dab.radius = radius;
    dab.opacity = opacity;
    dab.velocity = velocity;
    dab.rotation = rotation;
    dab.aspectRatio = aspect_ratio;
    dab.hardness = hardness;
    dab.grain = grain;
}

// The azimuth wins over tilt; without it the angle is that of the tilt vector, so tiltX 0 and
// tiltY 1 give pi/2. Callers first check that at least one of the two flags is set.
float pen_rotation(const InputSample& sample) {
    if (sample.azimuthAvailable) {
        return sample.azimuth;
    }
    return atan2f(sample.tiltY, sample.tiltX);
}

float heading(const InputSample& from, const InputSample& to) {
    return static_cast<float>(atan2(to.y - from.y, to.x - from.x));
}

// Pen data comes first, then the incoming segment; the first sample has none and looks ahead to
// the second. The fixed rotation is therefore reached only by a lone sample without azimuth or
// tilt.
float stroke_rotation(const SampleArray& samples, std::size_t index, float fixed_rotation) {
    const InputSample& sample = samples[index];
    if (sample.azimuthAvailable || sample.tiltAvailable) {
        return pen_rotation(sample);
    }
    if (index > 0) {
        return heading(samples[index - 1], sample);
    }
    if (samples.size() > 1) {
        return heading(sample, samples[1]);
    }
    return fixed_rotation;
}

bool sample_path(SampleArray& samples, const NativePressurePenOptions& options, DabArray& out) {
    prepare_stroke_samples(samples, options);
    // Read after the preparation, which may shorten the array; taper and allocation must both use
    // the final count.
    const std::size_t count = samples.size();
    if (!DabArray::allocate(count, out)) {
        return false;
    }
    const DerivedOptions derived = derive_options(options);
    for (std::size_t i = 0; i < count; ++i) {
        const InputSample& sample = samples[i];
        const float pressure = normalize_pressure(sample, derived.curve);
        const float speed = i == 0 ? 0.0f : sample_speed(samples[i - 1], sample);
        const float taper = taper_factor(i, count, derived);
        const float base_opacity = velocity_factor(speed, derived) * derived.opacity * taper;
        // Linear between the two radii: with 1 and 5, a pressure of 0.5 gives 3.
        const float base_radius =
            derived.minRadius + (derived.maxRadius - derived.minRadius) * pressure;
        const float rotation = stroke_rotation(samples, i, derived.fixedRotation);
        const KindDynamics kind =
            kind_dynamics(derived, DabInput{pressure, base_radius, speed, sample.x, sample.y, i});

        NativeInkDab dab;
        // The taper shrinks the radius here and has already faded base_opacity. The floor comes
        // last, so a radius of 1 at a taper of 0.08 ends at 0.1, not 0.08.
        write_dab(dab, sample.x, sample.y, max_num(taper * kind.radius, 0.1f),
                  clamp_option(base_opacity * kind.opacityFactor, 0.0f, 1.0f), speed, rotation,
                  kind.aspectRatio, kind.hardness, kind.grain);
        out.push(dab);
    }
    return true;
}

struct Direction {
    double dx;
    double dy;
    [[nodiscard]] bool is_zero() const { return dx == 0.0 && dy == 0.0; }
};

Direction between(const InputSample& from, const InputSample& to) {
    return Direction{to.x - from.x, to.y - from.y};
}

// The nib follows the stroke: a central difference where possible, falling back to the incoming
// and then the outgoing segment when the pen paused.
Direction nib_direction(const SampleArray& samples, std::size_t index) {
    const std::size_t count = samples.size();
    if (index == 0) {
        return count > 1 ? between(samples[0], samples[1]) : Direction{0.0, 0.0};
    }
    const bool is_last = index + 1 == count;
    // The last sample stands in for its own successor, which turns the central difference into the
    // incoming segment.
    const InputSample& next = is_last ? samples[index] : samples[index + 1];
    Direction direction = between(samples[index - 1], next);
    // A pen going from A to B and back to A has equal neighbours around B, so the segment from A
    // to B decides instead.
    if (direction.is_zero()) {
        direction = between(samples[index - 1], samples[index]);
    }
    if (direction.is_zero() && !is_last) {
        direction = between(samples[index], samples[index + 1]);
    }
    return direction;
}

bool calligraphy_path(const SampleArray& samples, const NativePressurePenOptions& options,
                      DabArray& out) {
    const std::size_t count = samples.size();
    if (!DabArray::allocate(count, out)) {
        return false;
    }
    const float opacity = clamp_option(options.opacity, 0.0f, 1.0f);
    const float hardness = clamp_option(options.hardness, 0.0f, 1.0f);
    // With maxRadius 10 and ratio 1.5 the nib is 30, and the pressure share below turns that into
    // a width of 6 to 7.5. Samples without pressure get 7.5, the same as full pressure.
    const float nib =
        2.0f * max_num(options.maxRadius, 0.0f) * max_num(options.footprintAspectRatio, 0.0f);
    const float aspect = max_num(options.footprintAspectRatio, 1.0f);
    // An angle of 0 counts as not set and lets the nib follow the stroke.
    const bool has_fixed_rotation = fabsf(options.rotationDegrees) > kFloatEpsilon;
    const float fixed_rotation = options.rotationDegrees * kDegreesToRadians;

    for (std::size_t i = 0; i < count; ++i) {
        const InputSample& sample = samples[i];
        // A lone sample is a dot of the full maxRadius, at least 1, whatever its pressure.
        float width = max_num(options.maxRadius, 1.0f);
        if (count > 1) {
            const float pressure_share =
                sample.pressureAvailable ? 0.2f + 0.05f * clamp_option(sample.pressure, 0.0f, 1.0f)
                                         : 0.25f;
            width = max_num(nib * pressure_share, 0.5f);
        }
        const float speed = i == 0 ? 0.0f : sample_speed(samples[i - 1], sample);
        float rotation = 0.0f;
        if (sample.azimuthAvailable || sample.tiltAvailable) {
            rotation = pen_rotation(sample);
        } else if (has_fixed_rotation) {
            rotation = fixed_rotation;
        } else {
            const Direction direction = nib_direction(samples, i);
            rotation = static_cast<float>(atan2(direction.dy, direction.dx)) + kQuarterTurn;
        }

        NativeInkDab dab;
        write_dab(dab, sample.x, sample.y, width, opacity, speed, rotation, aspect, hardness, 0.0f);
        out.push(dab);
    }
    return true;
}

}  // namespace

bool brush_dabs(SampleArray& samples, const NativePressurePenOptions& options, DabArray& out) {
    if (brush_kind_from_index(options.brushKind) == BrushKind::calligraphyPen) {
        return calligraphy_path(samples, options, out);
    }
    return sample_path(samples, options, out);
}

}  // namespace corvane_ink
