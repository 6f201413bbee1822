// The per-brush-kind dynamics of the sample path: the option values derived once per call, taper,
// speed-dependent fading, grain noise and each kind's radius, opacity, footprint, hardness and
// grain rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corvane_ink.h"
#include "input.h"
#include "pressure.h"

namespace corvane_ink {

// pi/180 in single precision, for the options' degrees.
inline constexpr float kDegreesToRadians = 0.017453292f;

enum class BrushKind : std::int32_t {
    pressurePen = 0,
    brushPen = 1,
    calligraphyPen = 2,
    marker = 3,
    pencil = 4,
    inkBrush = 5,
    dryBrush = 6,
};

// Any index outside the known kinds acts as the pressure pen.
BrushKind brush_kind_from_index(std::int32_t index);

// Option values computed once per call, in single precision.
struct DerivedOptions {
    BrushKind kind;
    PressureCurve curve;
    float minRadius;
    float maxRadius;
    float opacity;
    float hardness;
    float grain;
    float startTaper;
    float endTaper;
    bool hasStartTaper;
    bool hasEndTaper;
    float velocityOpacity;
    float aspectRatio;
    // The raw footprint ratio: some kinds raise it to their own floor instead of to 1.
    float footprintAspectRatio;
    float fixedRotation;
};

DerivedOptions derive_options(const NativePressurePenOptions& options);

// Pen speed between two consecutive samples in pixels per second; 0 when no time passed.
float sample_speed(const InputSample& previous, const InputSample& current);

// Swelling at the stroke's start and thinning at its end for sample `index` of `count`.
float taper_factor(std::size_t index, std::size_t count, const DerivedOptions& derived);

// Opacity fading with speed; 1 when velocity opacity is off.
float velocity_factor(float speed, const DerivedOptions& derived);

// Deterministic grain noise in 0..1 (1 excluded) from a dab's position and index: repaints of the
// same stroke get the same texture.
float grain_noise(double x, double y, std::uint64_t index);

// What the kind makes of one dab before the taper is applied.
struct KindDynamics {
    float radius;
    float opacityFactor;
    float aspectRatio;
    float hardness;
    float grain;
};

struct DabInput {
    float pressure;    // after the curve
    float baseRadius;  // minRadius + (maxRadius - minRadius) x pressure
    float speed;
    double x;
    double y;
    std::uint64_t index;
};

KindDynamics kind_dynamics(const DerivedOptions& derived, const DabInput& dab);

}  // namespace corvane_ink
