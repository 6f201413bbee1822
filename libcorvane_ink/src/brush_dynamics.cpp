/*
 * Computes the numbers that shape a single dab on the sample path. derive_options first brings the
 * raw options into range, and the other functions rely on those ranges instead of checking again,
 * for example when dividing by a taper length. Speed, taper and velocity fading are separate
 * factors that the caller multiplies together, while kind_dynamics adjusts radius, opacity,
 * footprint, hardness and grain for the brush kind. Nothing here keeps state between calls, so
 * equal input gives equal dabs.
 */
#include "brush_dynamics.h"

#include <math.h>

#include <bit>

#include "float_math.h"

namespace corvane_ink {

namespace {

// Stroke ends keep at least 8% of their radius and opacity instead of vanishing.
constexpr float kTaperFloor = 0.08f;
constexpr float kGrainDepth = 0.45f;

// Texture strength: 1 - 0.45 G at noise 0 rising to 1.
float grain_modulation(float noise, float grain) {
    return (1.0f - grain * kGrainDepth) + noise * grain * kGrainDepth;
}

// Narrows the brush pen as it speeds up. With velocity_opacity 1, a speed of 900 gives 1 / 1.25 =
// 0.8, and from about 1400 upwards the result stays at 0.72.
float brush_pen_damping(float speed, float velocity_opacity) {
    if (!(velocity_opacity > 0.0f)) {
        return 1.0f;
    }
    return clamp_option(1.0f / (1.0f + speed / 1800.0f * velocity_opacity * 0.5f), 0.72f, 1.0f);
}

}  // namespace

BrushKind brush_kind_from_index(std::int32_t index) {
    switch (index) {
        case 1:
            return BrushKind::brushPen;
        case 2:
            return BrushKind::calligraphyPen;
        case 3:
            return BrushKind::marker;
        case 4:
            return BrushKind::pencil;
        case 5:
            return BrushKind::inkBrush;
        case 6:
            return BrushKind::dryBrush;
        default:
            return BrushKind::pressurePen;
    }
}

DerivedOptions derive_options(const NativePressurePenOptions& options) {
    DerivedOptions derived{};
    derived.kind = brush_kind_from_index(options.brushKind);
    derived.curve = PressureCurve{options.pressureMin, options.pressureMax, options.pressureGamma};
    derived.minRadius = max_num(options.minRadius, 0.1f);
    // Uses the minimum already floored above, so the radius range is never negative: options of 5
    // and 3 give 5 and 5.
    derived.maxRadius = max_num(options.maxRadius, derived.minRadius);
    derived.opacity = clamp_option(options.opacity, 0.0f, 1.0f);
    derived.hardness = clamp_option(options.hardness, 0.0f, 1.0f);
    derived.grain = clamp_option(options.grain, 0.0f, 1.0f);
    derived.startTaper = clamp_option(options.startTaper, 0.01f, 1.0f);
    derived.endTaper = clamp_option(options.endTaper, 0.01f, 1.0f);
    // Tests the raw option, because the clamped value is at least 0.01 and could no longer show
    // that the taper is off.
    derived.hasStartTaper = options.startTaper > 0.0f;
    derived.hasEndTaper = options.endTaper > 0.0f;
    derived.velocityOpacity = clamp_option(options.velocityOpacity, 0.0f, 2.0f);
    derived.aspectRatio = max_num(options.footprintAspectRatio, 1.0f);
    derived.footprintAspectRatio = options.footprintAspectRatio;
    derived.fixedRotation = options.rotationDegrees * kDegreesToRadians;
    return derived;
}

// The subtraction is unsigned, so `current` must not be earlier than `previous`; convert_batch
// refuses input whose time runs backwards. A move of (3, 4) in 10000 microseconds is 5 / 0.01 =
// 500.
float sample_speed(const InputSample& previous, const InputSample& current) {
    const std::uint64_t elapsed = current.timestampMicros - previous.timestampMicros;
    if (elapsed == 0) {
        return 0.0f;
    }
    const double dx = current.x - previous.x;
    const double dy = current.y - previous.y;
    const double distance = sqrt(dx * dx + dy * dy);
    return static_cast<float>(distance / (static_cast<double>(elapsed) / 1000000.0));
}

float taper_factor(std::size_t index, std::size_t count, const DerivedOptions& derived) {
    // A lone sample has no start or end, and count - 1 would make the division below 0 / 0.
    if (count == 1) {
        return 1.0f;
    }
    // Progress is measured by index, not by distance or time. With 11 samples and both tapers at
    // 0.2, index 1 has t = 0.1 and gets 0.5, as does index 9; indexes 0 and 10 fall to the floor.
    // Where the two ramps overlap, the smaller one wins.
    const float t = static_cast<float>(index) / static_cast<float>(count - 1);
    const float start = derived.hasStartTaper ? min_num(1.0f, t / derived.startTaper) : 1.0f;
    const float end =
        derived.hasEndTaper ? clamp_option((1.0f - t) / derived.endTaper, 0.0f, 1.0f) : 1.0f;
    return max_num(min_num(start, end), kTaperFloor);
}

float velocity_factor(float speed, const DerivedOptions& derived) {
    if (!(derived.velocityOpacity > 0.0f)) {
        return 1.0f;
    }
    // At velocityOpacity 1 a speed of 1000 halves the opacity, and 5000 would give about 0.17 but
    // stops at 0.24.
    return clamp_option(1.0f / (1.0f + speed / 1000.0f * derived.velocityOpacity), 0.24f, 1.0f);
}

// Mixes the raw bits of the coordinates with wrapping unsigned arithmetic. The index takes part so
// that dabs at the same spot can still differ.
float grain_noise(double x, double y, std::uint64_t index) {
    const std::uint64_t x_bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t y_bits = std::bit_cast<std::uint64_t>(y);
    const std::uint64_t hash =
        x_bits * 0x9E3779B97F4A7C15ull + std::rotl(y_bits, 17) + index * 0xBF58476D1CE4E5B9ull;
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and rounding cannot
    // lift it to 1.
    return static_cast<float>(hash >> 40) * 0x1p-24f;
}

KindDynamics kind_dynamics(const DerivedOptions& derived, const DabInput& dab) {
    const float p = dab.pressure;
    const float r = dab.baseRadius;
    // These defaults are the pressure pen's complete result; the other cases overwrite only what
    // they change.
    KindDynamics result{r, 1.0f, derived.aspectRatio, derived.hardness, derived.grain};
    switch (derived.kind) {
        case BrushKind::pressurePen:
        case BrushKind::calligraphyPen:
            break;
        case BrushKind::brushPen:
            // From 0.76 to 1.10 times the base radius before damping. Speed thus narrows this kind
            // in addition to the fading from velocity_factor.
            result.radius =
                r * ((0.76f + 0.34f * p) * brush_pen_damping(dab.speed, derived.velocityOpacity));
            result.hardness = min_num(derived.hardness, 0.72f);
            break;
        case BrushKind::marker:
            // A marker keeps nearly its full width whatever the pressure: minRadius plays no part.
            result.radius = derived.maxRadius * (0.82f + 0.18f * p);
            result.aspectRatio = max_num(derived.footprintAspectRatio, 1.25f);
            result.hardness = min_num(derived.hardness, 0.70f);
            break;
        case BrushKind::pencil: {
            // The floor is applied first because the same value drives the noise and is reported
            // in the dab: even a grain option of 0 varies the opacity, down to about 0.84 of its
            // smooth value.
            const float grain = max_num(derived.grain, 0.35f);
            const float noise = grain_modulation(grain_noise(dab.x, dab.y, dab.index), grain);
            result.radius = r * (0.55f + 0.2f * p);
            result.opacityFactor = noise * (0.18f + 0.48f * p);
            result.hardness = min_num(derived.hardness, 0.45f);
            result.grain = grain;
            break;
        }
        case BrushKind::inkBrush: {
            const float grain = max_num(derived.grain, 0.18f);
            const float noise = grain_modulation(grain_noise(dab.x, dab.y, dab.index), grain);
            // Reaches 1.5 times the base radius at full pressure, so a maxRadius of 10 can give
            // 15.
            result.radius = r * (1.05f + 0.45f * p);
            result.opacityFactor = noise * (0.68f + 0.32f * p);
            result.aspectRatio = max_num(derived.footprintAspectRatio, 1.35f);
            result.hardness = min_num(derived.hardness, 0.55f);
            result.grain = grain;
            break;
        }
        case BrushKind::dryBrush: {
            const float grain = max_num(derived.grain, 0.72f);
            const float noise = grain_modulation(grain_noise(dab.x, dab.y, dab.index), grain);
            result.radius = r * (0.95f + 0.34f * p);
            // At grain 0.72 the modulation runs from 0.676 to 1, and the cap flattens everything
            // above 0.72. Full pressure therefore gives at most 0.72 * 0.62, about 0.45.
            result.opacityFactor = min_num(noise, 0.72f) * (0.34f + 0.28f * p);
            result.aspectRatio = max_num(derived.footprintAspectRatio, 1.45f);
            result.hardness = min_num(derived.hardness, 0.42f);
            result.grain = grain;
            break;
        }
    }
    return result;
}

}  // namespace corvane_ink
