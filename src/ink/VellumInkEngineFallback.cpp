/*
 * Turns raw pen samples into dabs by closed formulas, each dab from its own sample, its neighbours
 * and its place in the stroke. A frame first settles its samples, which for brush pens means
 * resampling along the path, then computes one dab per sample and hands them to the frame builder.
 * Pressure, speed, taper and grain each give a factor, and the brush kind decides how they combine
 * into radius and opacity. Calligraphy pens leave that path early. No state is kept between calls.
 */
#include "ink/VellumInkEngineFallback.h"

#include <cmath>
#include <numbers>

#include "ink/InkMath.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/SampleTangent.h"

namespace corvane {

namespace {

using ink_math::clampKeepingNaN;
using ink_math::maxKeepingNaN;
using ink_math::minKeepingNaN;

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

// A sample without a pressure reading counts as p = 1, the full-pressure end of the radius and
// opacity formulas.
double fallbackPressureOf(const InkInputSample& sample) {
    return sample.pressureAvailable() ? clampKeepingNaN(sample.pressure(), 0.0, 1.0) : 1.0;
}

double distance(const InkInputSample& a, const InkInputSample& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

double taperAt(std::size_t i, std::size_t n, const PressurePenSettings& settings) {
    // A lone sample has no length to taper along, and n - 1 would make the division below 0 / 0.
    if (n <= 1) {
        return 1.0;
    }
    // Progress counts samples, not distance: five samples give 0, 0.25, 0.5, 0.75 and 1 however
    // unevenly they lie.
    const double t = static_cast<double>(i) / static_cast<double>(n - 1);
    return ink_math::taperFactor(t, settings.startTaper, settings.endTaper);
}

// px per second from the previous sample; 0 for the first sample and for samples less than a
// microsecond apart.
double velocityAt(std::span<const InkInputSample> samples, std::size_t i) {
    if (i == 0) {
        return 0.0;
    }
    const auto micros = elapsedBetween(samples[i - 1].timestamp(), samples[i].timestamp()).count();
    if (micros < 1) {
        return 0.0;
    }
    // 3 px in 2,000 microseconds is 3 / 0.002 = 1500 px per second. Timestamps that run backwards
    // have already returned 0 above, so the result is not negative.
    return distance(samples[i - 1], samples[i]) / (static_cast<double>(micros) / 1'000'000.0);
}

double directionBetween(const InkInputSample& from, const InkInputSample& to) {
    return std::atan2(to.y() - from.y(), to.x() - from.x());
}

// Takes the angle from the first source that applies: azimuth, then tilt, then for calligraphy
// pens the set rotation or the path's tangent plus 45 degrees, and for other kinds the direction
// of the segment arriving at the sample. The first sample borrows the segment leaving it, and a
// lone sample uses the set rotation.
double rotationAt(std::span<const InkInputSample> samples, std::size_t i,
                  const PressurePenSettings& settings) {
    const InkInputSample& sample = samples[i];
    const std::size_t n = samples.size();
    if (const auto azimuth = sample.azimuth()) {
        return *azimuth;
    }
    if (const auto tiltX = sample.tiltX(), tiltY = sample.tiltY(); tiltX && tiltY) {
        return std::atan2(*tiltY, *tiltX);
    }
    if (settings.brushKind == BrushKind::calligraphyPen) {
        // A rotation of 0 counts as not set, so the nib follows the path; NaN fails this
        // comparison too and is treated alike.
        if (std::abs(settings.rotationDegrees) > 0.0) {
            return settings.rotationDegrees * kDegreesToRadians;
        }
        const auto d = sampleTangent(samples, i);
        return std::atan2(d.second, d.first) + std::numbers::pi / 4.0;
    }
    if (i == 0) {
        return n <= 1 ? settings.rotationDegrees * kDegreesToRadians
                      : directionBetween(samples[0], samples[1]);
    }
    return directionBetween(samples[i - 1], sample);
}

// Paper grain: 1 without grain, else between 1 - 0.45 G and 1 by a sine of the position.
double grainFactor(const InkInputSample& sample, std::size_t i, double grain) {
    // Written as a negation so that a NaN grain also gives 1.
    if (!(grain > 0.0)) {
        return 1.0;
    }
    // The same sine as referenceTextureGrain, with the sample's index as the salt. At grain 0.5 a
    // wave of 0 gives 1 - 0.225 = 0.775.
    const double wave =
        std::abs(std::sin(17.0 * sample.x() + 31.0 * sample.y() + 13.0 * static_cast<double>(i)));
    return 1.0 - 0.45 * grain + 0.45 * grain * wave;
}

// Pressure moves r linearly from minR to maxR, and brush pens, pencils, ink brushes and dry
// brushes then scale it by p again. With radii 1 and 5 and p = 0.5, r is 3: a brush pen gets 3 *
// 0.93 = 2.79, while a marker starts from maxR and gets 5 * 0.91 = 4.55. maxR is no upper limit:
// an ink brush at p = 1 reaches 1.5 times it.
double radiusFor(BrushKind kind, double p, double taper, const PressurePenSettings& settings) {
    const double minR = maxKeepingNaN(settings.minRadius, 0.1);
    // A maxRadius below the minimum is raised to it, so pressing harder cannot narrow the base
    // radius.
    const double maxR = maxKeepingNaN(settings.maxRadius, minR);
    const double r = minR + (maxR - minR) * p;
    double radius = r;
    switch (kind) {
        case BrushKind::pressurePen:
        case BrushKind::calligraphyPen:
            break;
        case BrushKind::brushPen:
            radius = r * (0.76 + 0.34 * p);
            break;
        case BrushKind::marker:
            radius = maxR * (0.82 + 0.18 * p);
            break;
        case BrushKind::pencil:
            radius = r * (0.55 + 0.2 * p);
            break;
        case BrushKind::inkBrush:
            radius = r * (1.05 + 0.45 * p);
            break;
        case BrushKind::dryBrush:
            radius = r * (0.95 + 0.34 * p);
            break;
    }
    return radius * taper;
}

// Only pencil, ink brush and dry brush let pressure and grain change opacity. The dry brush caps
// the grain factor at 0.72, so even without grain and at p = 1 it reaches just 0.62 * 0.72 =
// 0.4464.
double opacityFactorFor(BrushKind kind, double p, double grainFactorN) {
    switch (kind) {
        case BrushKind::pencil:
            return (0.18 + 0.48 * p) * grainFactorN;
        case BrushKind::inkBrush:
            return (0.68 + 0.32 * p) * grainFactorN;
        case BrushKind::dryBrush:
            return (0.34 + 0.28 * p) * minKeepingNaN(grainFactorN, 0.72);
        default:
            return 1.0;
    }
}

ProcessedInkDab dabAt(std::span<const InkInputSample> samples, std::size_t i,
                      const PressurePenSettings& settings) {
    const InkInputSample& sample = samples[i];
    const std::size_t n = samples.size();
    const double p = fallbackPressureOf(sample);
    const double velocity = velocityAt(samples, i);
    ProcessedInkDab dab;
    dab.x = sample.x();
    dab.y = sample.y();
    dab.velocity = velocity;
    dab.rotation = rotationAt(samples, i, settings);
    dab.aspectRatio = clampKeepingNaN(settings.footprintAspectRatio, 1.0, 8.0);
    dab.hardness = clampKeepingNaN(settings.hardness, 0.0, 1.0);
    // Calligraphy dabs finish here, without taper, grain or speed fading. Their radius takes in
    // the aspect ratio: maxRadius 4, ratio 3 and p = 1 give 2 * 4 * 3 * 0.25 = 6.
    if (settings.brushKind == BrushKind::calligraphyPen) {
        dab.radius = n == 1 ? maxKeepingNaN(settings.maxRadius, 1.0)
                            : maxKeepingNaN(2.0 * settings.maxRadius *
                                                settings.footprintAspectRatio * (0.2 + 0.05 * p),
                                            0.5);
        dab.opacity = clampKeepingNaN(settings.opacity, 0.0, 1.0);
        dab.grain = 0.0;
        return dab;
    }
    const double taper = taperAt(i, n, settings);
    const double grain = clampKeepingNaN(settings.grain, 0.0, 1.0);
    const double vo = clampKeepingNaN(settings.velocityOpacity, 0.0, 2.0);
    const double k = opacityFactorFor(settings.brushKind, p, grainFactor(sample, i, grain));
    dab.radius = radiusFor(settings.brushKind, p, taper, settings);
    // Speed lightens the dab: 2000 px per second with vo = 0.5 gives 1 / (2 * 0.5 + 1) = 0.5.
    // Neither velocity nor vo is negative, so the divisor does not fall below 1. Taper acts here
    // as well as on the radius, so tapered ends both thin and fade.
    dab.opacity = clampKeepingNaN(
        (1.0 / (velocity / 1000.0 * vo + 1.0)) * settings.opacity * taper * k, 0.0, 1.0);
    dab.grain = grain;
    return dab;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The point at fraction t from a to b, carrying b's pointer and device.
InkInputSample lerpSample(const InkInputSample& a, const InkInputSample& b, double t) {
    const auto span = elapsedBetween(a.timestamp(), b.timestamp()).count();
    // If rounding yields no value the point keeps a's time; if the sum below would overflow it
    // takes b's.
    const std::int64_t offset = ink_math::roundToInt64(static_cast<double>(span) * t).value_or(0);
    std::int64_t micros = 0;
    if (__builtin_add_overflow(a.timestampMicros(), offset, &micros)) {
        micros = b.timestampMicros();
    }
    // One end without pressure leaves the points between without it, and fallbackPressureOf then
    // reads them as full pressure.
    const bool pressureAvailable = a.pressureAvailable() && b.pressureAvailable();
    const double pressure = pressureAvailable ? lerp(a.pressure(), b.pressure(), t) : 1.0;
    std::optional<double> tiltX;
    std::optional<double> tiltY;
    // Tilt needs both axes at both ends; otherwise the point has none and rotationAt moves on to
    // its next source.
    if (a.tiltX() && a.tiltY() && b.tiltX() && b.tiltY()) {
        tiltX = lerp(*a.tiltX(), *b.tiltX(), t);
        tiltY = lerp(*a.tiltY(), *b.tiltY(), t);
    }
    std::optional<double> azimuth;
    if (a.azimuth() && b.azimuth()) {
        azimuth = lerp(*a.azimuth(), *b.azimuth(), t);
    }
    return InkInputSample(b.pointerId(), lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t),
                          instantFromEpochMicros(micros), pressure, pressureAvailable,
                          b.deviceKind(), tiltX, tiltY, azimuth);
}

// False for zero, infinite and NaN lengths, so repeated or broken samples add nothing to the path
// and are not divided by.
bool isUsableStep(double length) {
    return std::isfinite(length) && length > 0.0;
}

}  // namespace

std::vector<ProcessedInkDab> VellumInkEngineFallback::processPressurePen(
    std::span<const InkInputSample> samples, const PressurePenSettings& settings) const {
    std::vector<ProcessedInkDab> dabs;
    dabs.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        dabs.push_back(dabAt(samples, i, settings));
    }
    return dabs;
}

ProcessedStrokeFrame VellumInkEngineFallback::processPressurePenFrame(
    const InkInputBatch& batch, std::int64_t argbColor, std::int64_t sequence,
    const PressurePenSettings& settings, const std::string& strokeId) const {
    // frameSamples would return the other kinds unchanged but as a copy; choosing here avoids that
    // copy.
    std::vector<ProcessedInkDab> dabs =
        settings.brushKind == BrushKind::brushPen
            ? processPressurePen(frameSamples(batch.samples(), settings), settings)
            : processPressurePen(batch.samples(), settings);
    return buildProcessedPressurePenFrame(argbColor, std::move(dabs), sequence, settings, strokeId);
}

std::vector<InkInputSample> VellumInkEngineFallback::frameSamples(
    std::span<const InkInputSample> samples, const PressurePenSettings& settings) {
    const auto unchanged = [&] {
        return std::vector<InkInputSample>(samples.begin(), samples.end());
    };
    if (settings.brushKind != BrushKind::brushPen || samples.size() <= 1) {
        return unchanged();
    }
    double length = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double step = distance(samples[i - 1], samples[i]);
        if (isUsableStep(step)) {
            length += step;
        }
    }
    if (!isUsableStep(length)) {
        return unchanged();
    }
    // The last slot is kept for the final sample.
    constexpr std::size_t kInterpolatedLimit = kMaxFrameSamples - 1;
    // Long paths widen the spacing to stay within the limit: 15,350 px gives 15,350 / 1535 = 10 px
    // even when 2 px was asked for.
    const double spacing = maxKeepingNaN(clampKeepingNaN(settings.resampleSpacing, 0.6, 4.0),
                                         length / static_cast<double>(kInterpolatedLimit));
    std::vector<InkInputSample> out;
    // At most one point per 0.6 px of path, the first and the last sample.
    const double expected = std::min(length / 0.6 + 2.0, static_cast<double>(kMaxFrameSamples));
    out.reserve(static_cast<std::size_t>(expected));
    out.push_back(samples.front());
    double travelled = 0.0;
    double target = spacing;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const InkInputSample& previous = samples[i - 1];
        const InkInputSample& current = samples[i];
        const double step = distance(previous, current);
        if (!isUsableStep(step)) {
            continue;
        }
        const double end = travelled + step;
        // `target` and `travelled` measure from the start of the path, so spacing carries over
        // from one sample to the next. With 2 px spacing and steps of 3 and 4 px, points fall at
        // 2, 4 and 6 px, the last two at fractions 0.25 and 0.75 of the second step. A target
        // exactly on a sample waits for the next usable step, at fraction 0.
        while (target < end && out.size() < kInterpolatedLimit) {
            out.push_back(lerpSample(previous, current, (target - travelled) / step));
            target += spacing;
        }
        travelled = end;
    }
    const InkInputSample& last = samples.back();
    // Skipped when the newest point already lies on the last sample, which would otherwise get two
    // dabs. As the loop stops at 1535 points, the result holds at most 1536.
    if (out.back().x() != last.x() || out.back().y() != last.y()) {
        out.push_back(last);
    }
    return out;
}

}  // namespace corvane
